#include "skins/FrontmostAppMonitor.h"

#include "foundation/Publish.h"
#include "platform/AccessibleApps.h"
#include "platform/DesktopEntries.h"
#include "skins/ScriptedBrowser.h"
#include "skins/SkinCatalog.h"

#include <QCoreApplication>

namespace {

QString shownName(const FrontmostAppMonitor::ResolvedApp& resolved)
{
    return resolved.name.isEmpty() ? resolved.bundleID : resolved.name;
}

}  // namespace

FrontmostAppMonitor::FrontmostAppMonitor(ActiveWindow* activeWindow, Resolver resolver, QObject* parent)
    : QObject(parent)
    , activeWindow_(activeWindow)
    , resolver_(resolver ? std::move(resolver) : Resolver(&FrontmostAppMonitor::resolveByClass))
    , ownProcessID_(QCoreApplication::applicationPid())
{
}

std::optional<FrontmostAppMonitor::ResolvedApp> FrontmostAppMonitor::resolveByClass(const WindowIdentity& identity)
{
    if (identity.wmClass.isEmpty()) return std::nullopt;
    return ResolvedApp{identity.wmClass.toLower(), identity.wmClass};
}

std::optional<FrontmostAppMonitor::ResolvedApp> FrontmostAppMonitor::resolveByDesktopEntry(
    const WindowIdentity& identity)
{
    if (identity.wmClass.isEmpty() && identity.wmInstance.isEmpty()) return std::nullopt;
    const DesktopEntries::WindowApp app = DesktopEntries::installed().identify(identity.wmClass, identity.wmInstance);
    if (app.bundleID.isEmpty()) return std::nullopt;
    return ResolvedApp{app.bundleID, app.name};
}

void FrontmostAppMonitor::setApp(std::optional<FrontmostApp> app)
{
    publish(this, app_, std::move(app), &FrontmostAppMonitor::appChanged);
}

void FrontmostAppMonitor::setWindowTitle(std::optional<QString> title)
{
    publish(this, windowTitle_, std::move(title), &FrontmostAppMonitor::windowTitleChanged);
}

void FrontmostAppMonitor::setFullscreen(bool fullscreen)
{
    publish(this, isFullscreen_, fullscreen, &FrontmostAppMonitor::isFullscreenChanged);
}

void FrontmostAppMonitor::setAgent(std::optional<AgentStatus> agent)
{
    publish(this, agent_, std::move(agent), &FrontmostAppMonitor::agentChanged);
}

void FrontmostAppMonitor::setRunningAgent(std::optional<AgentStatus> agent)
{
    publish(this, runningAgent_, std::move(agent), &FrontmostAppMonitor::runningAgentChanged);
}

void FrontmostAppMonitor::setBrowser(BrowserState browser)
{
    publish(this, browser_, std::move(browser), &FrontmostAppMonitor::browserChanged);
}

void FrontmostAppMonitor::setBrowserReading(ScriptedBrowser* scripts, const Clock* clock, CaptureTab captureTab)
{
    browserScripts_ = scripts;
    browserClock_ = clock;
    captureTab_ = std::move(captureTab);
}

void FrontmostAppMonitor::setBrowserTree(AccessibleApps* apps)
{
    if (browserTree_) disconnect(browserTree_, &AccessibleApps::changed, this, nullptr);
    browserTree_ = apps;
    if (!browserTree_) return;
    connect(browserTree_, &AccessibleApps::changed, this, [this](qint64 processID) {
        if (app_ && app_->processID == processID) emit browserTreeChanged();
    });
}

void FrontmostAppMonitor::start()
{
    if (running_) return;
    running_ = true;
    if (!activeWindow_) return;
    // The window system reports every change; there is nothing to poll.
    connections_ = {
        connect(activeWindow_, &ActiveWindow::activeWindowChanged, this, &FrontmostAppMonitor::handleFrontChange),
        connect(activeWindow_, &ActiveWindow::titleChanged, this,
                [this] {
                    if (frontIsCapturedApp_) refreshWindowTitle();
                }),
        // Every change of the front window is also one of what may cover the screen.
        connect(activeWindow_, &ActiveWindow::coverageMayHaveChanged, this, &FrontmostAppMonitor::refreshFullscreen),
    };
    handleFrontChange();
    refreshFullscreen();
}

void FrontmostAppMonitor::stop()
{
    for (const QMetaObject::Connection& connection : std::as_const(connections_)) disconnect(connection);
    connections_.clear();
    frontIsCapturedApp_ = false;
    running_ = false;
}

void FrontmostAppMonitor::followEntries(DesktopEntries& entries)
{
    connect(&entries, &DesktopEntries::changed, this, &FrontmostAppMonitor::identifyAgain);
}

void FrontmostAppMonitor::identifyAgain()
{
    if (!running_ || !activeWindow_) return;
    const std::optional<WindowIdentity> identity = activeWindow_->identity();
    if (app_ && frontIsCapturedApp_ && identity) {
        const std::optional<ResolvedApp> resolved = resolver_(*identity);
        if (resolved && resolved->bundleID == app_->bundleID) {
            // The same app, so its time in front and its tabs stay; only its name may be new.
            if (app_->name == shownName(*resolved)) return;
            FrontmostApp renamed = *app_;
            renamed.name = shownName(*resolved);
            setApp(std::move(renamed));
            return;
        }
    }
    handleFrontChange();
}

void FrontmostAppMonitor::handleFrontChange()
{
    if (capture()) return;
    // Another window of the captured app: its title is the one to show. The island itself in
    // front keeps the title of the app before it.
    if (frontIsCapturedApp_) refreshWindowTitle();
}

bool FrontmostAppMonitor::capture()
{
    frontIsCapturedApp_ = false;
    const std::optional<WindowIdentity> identity = activeWindow_->identity();
    if (!identity) {
        // No window in front: the app's last one closed, or the desktop itself took the focus.
        // Its skin, title and tabs go with it.
        if (!app_) return false;
        setApp(std::nullopt);
        setWindowTitle(std::nullopt);
        setAgent(std::nullopt);
        setBrowser({});
        return true;
    }
    if (identity->processID == ownProcessID_) return false;
    const std::optional<ResolvedApp> resolved = resolver_(*identity);
    if (!resolved || resolved->bundleID.isEmpty()) return false;
    frontIsCapturedApp_ = true;
    if (app_ && app_->bundleID == resolved->bundleID) {
        if (identity->processID <= 0 || identity->processID == app_->processID) return false;
        // Another process of the same app: a second profile of a browser, or the app started
        // again. Its windows and tabs are its own.
        FrontmostApp other = *app_;
        other.processID = identity->processID;
        setApp(std::move(other));
    } else {
        setApp(
            FrontmostApp{resolved->bundleID, shownName(*resolved), identity->processID, QDateTime::currentDateTime()});
        setAgent(std::nullopt);
    }
    // The tabs of the app now in front are read, and followed, at once, however soon after the
    // last read of another: nothing would read them later, as nothing polls.
    setBrowser({});
    lastBrowserFetch.reset();
    // The title's refresh also reads the browser's and the agent's state.
    refreshWindowTitle();
    return true;
}

void FrontmostAppMonitor::refreshWindowTitle()
{
    // Many X programs do not name their process, so the title is read whenever the window in
    // front is the captured app's, whatever its process.
    if (!app_ || !frontIsCapturedApp_) return;
    std::optional<QString> title = activeWindow_->title();
    if (title) *title = title->trimmed();
    if (title && title->isEmpty()) title.reset();
    setWindowTitle(std::move(title));
    refreshBrowserState();
    refreshAgentState();
}

void FrontmostAppMonitor::refreshFullscreen()
{
    bool covers = false;
    if (app_) {
        const SkinDefinition::Kind kind = SkinCatalog::definition(app_->bundleID, app_->name).kind;
        // Only the browser and agent skins change with full screen; nobody else is asked.
        if (kind == SkinDefinition::Kind::browser || kind == SkinDefinition::Kind::agent) {
            covers = frontmostWindowCoversTheScreen();
        }
    }
    if (covers != isFullscreen_) setFullscreen(covers);
}

void FrontmostAppMonitor::refreshBrowserState()
{
    if (!app_ || SkinCatalog::definition(app_->bundleID, app_->name).kind != SkinDefinition::Kind::browser) {
        if (!browser_.tabs.isEmpty() || browser_.domain) setBrowser({});
        if (browserTree_) browserTree_->follow(0);
        return;
    }
    // Closed island: the last tabs stay. A desktop whose browsers take neither scripts nor
    // questions on the accessibility bus reads nothing.
    const bool byTree = browserTree_ && browserTree_->isAvailable();
    if (!richBrowserUpdatesEnabled || !browserClock_) return;
    if (!byTree && (!browserScripts_ || !browserScripts_->isAvailable())) return;
    const double now = browserClock_->continuous();
    if (lastBrowserFetch && now - *lastBrowserFetch <= kBrowserReadSpacing) return;
    lastBrowserFetch = now;
    const QString bundleID = app_->bundleID;
    const qint32 processID = app_->processID;
    auto apply = [this, bundleID, processID](std::optional<BrowserState> state) {
        // Another app, or another process of it, came to the front meanwhile: the reading is stale.
        if (!app_ || app_->bundleID != bundleID || app_->processID != processID || !state) return;
        const std::optional<QString> url = state->url;
        setBrowser(std::move(*state));
        if (captureTab_) captureTab_(processID, url);
    };
    if (!byTree) {
        browserScripts_->readState(bundleID, this, std::move(apply));
        return;
    }
    browserTree_->follow(processID);
    BrowserController::readState(*browserTree_, processID, windowTitle_.value_or(QString()), this,
                                 [this, bundleID, processID, apply = std::move(apply)](
                                     std::optional<BrowserState> state, BrowserController::TreeReading reading) {
                                     if (!app_ || app_->bundleID != bundleID || app_->processID != processID) return;
                                     if (reading != browserTreeReading_) {
                                         browserTreeReading_ = reading;
                                         emit browserTreeReadingChanged(reading);
                                     }
                                     if (state) tabAddresses_.fill(*state);
                                     apply(std::move(state));
                                 });
}

bool FrontmostAppMonitor::frontmostWindowCoversTheScreen() const
{
    return activeWindow_ && activeWindow_->frontWindowCoversAScreen();
}
