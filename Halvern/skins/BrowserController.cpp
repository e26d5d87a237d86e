#include "skins/BrowserController.h"

#include "platform/AccessibleApps.h"
#include "platform/BrowserWindowTree.h"

#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <limits>

BrowserState BrowserController::stateFrom(qint64 active, const QStringList& titles, const QStringList& urls)
{
    BrowserState state;
    state.tabs.reserve(titles.size());
    for (qsizetype i = 0; i < titles.size(); ++i) {
        BrowserTab tab;
        tab.id = static_cast<int>(std::min<qsizetype>(i + 1, std::numeric_limits<int>::max()));
        tab.title = titles[i].isEmpty() ? QStringLiteral("New Tab") : titles[i];
        if (i < urls.size() && !urls[i].isEmpty()) tab.url = urls[i];
        tab.isActive = active == i + 1;
        if (tab.isActive && !state.url) state.url = tab.url;
        state.tabs.append(std::move(tab));
    }
    state.domain = displayHost(state.url);
    return state;
}

std::optional<QString> BrowserController::displayHost(const std::optional<QString>& url)
{
    if (!url) return std::nullopt;
    const QUrl parsed(*url);
    if (!parsed.isValid()) return std::nullopt;
    QString host = parsed.host();
    if (host.isEmpty()) return std::nullopt;
    if (host.startsWith(QLatin1String("www."))) host.remove(0, 4);
    if (host.isEmpty()) return std::nullopt;
    return host;
}

namespace {

using BrowserWindowTree::tabsOf;
using BrowserWindowTree::tabStrip;

}  // namespace

QString BrowserController::tabTitle(const QString& accessibleName)
{
    static const QRegularExpression note(QStringLiteral(
        " - (Memory usage - [0-9.,]+ [KMG]?B|Audio playing|Audio muted|Camera recording|Microphone recording|"
        "Camera and microphone recording|Sharing screen|Sharing tab|Sharing window|Bluetooth device connected|"
        "USB device connected|Serial port connected|HID device connected|Network error|Crashed|Pinned|Loading|"
        "Picture in picture|Pending download|Blocked|High memory usage|Inactive)$"));
    QString title = AccessibleApps::cleanText(accessibleName);
    for (int i = 0; i < 8; ++i) {
        const QRegularExpressionMatch match = note.match(title);
        if (!match.hasMatch()) break;
        title.truncate(match.capturedStart());
    }
    return title.trimmed();
}

std::optional<QString> BrowserController::addressFrom(const QString& text)
{
    return BrowserWindowTree::addressFrom(text);
}

std::optional<BrowserState> BrowserController::stateFromWindow(const AccessibleNode& window)
{
    const AccessibleNode* strip = tabStrip(window);
    if (!strip) return std::nullopt;
    const std::vector<const AccessibleNode*> tabs = tabsOf(*strip);
    QStringList titles;
    qint64 active = 0;
    for (size_t i = 0; i < tabs.size(); ++i) {
        titles.append(tabTitle(tabs[i]->name));
        if (!active && tabs[i]->has(AccessibleNode::selected)) active = qint64(i) + 1;
    }
    QStringList urls;
    if (active) {
        urls = QStringList(titles.size(), QString());
        urls[active - 1] = BrowserWindowTree::frontAddress(window).value_or(QString());
    }
    BrowserState state = stateFrom(active, titles, urls);
    for (qsizetype i = 0; i < state.tabs.size(); ++i) state.tabs[i].key = tabs[size_t(i)]->ref;
    state.windowKey = window.ref;
    return state;
}

void BrowserController::rememberAddresses(BrowserState& state, QHash<QString, QString>& remembered)
{
    QHash<QString, QString> kept;
    for (BrowserTab& tab : state.tabs) {
        if (tab.key.isEmpty()) continue;
        if (tab.isActive && tab.url) {
            kept.insert(tab.key, *tab.url);
        } else if (const auto it = remembered.constFind(tab.key); it != remembered.cend()) {
            // The tab in front whose address could not be read may have moved on: it takes none.
            if (!tab.isActive && !tab.url) tab.url = it.value();
            kept.insert(tab.key, it.value());
        }
    }
    remembered = std::move(kept);
}

std::optional<BrowserController::TabSwitch> BrowserController::tabSwitch(const AccessibleNode& window, qint64 index)
{
    const AccessibleNode* strip = tabStrip(window);
    if (!strip) return std::nullopt;
    const std::vector<const AccessibleNode*> tabs = tabsOf(*strip);
    if (index < 1 || index > qint64(tabs.size())) return std::nullopt;
    const AccessibleNode& tab = *tabs[size_t(index - 1)];
    // Chromium names it "doDefault", Firefox "switch"; a toolkit of its own may have only one.
    for (const char* name : {"switch", "doDefault", "activate", "select", "click", "press"}) {
        if (tab.actions.contains(QLatin1String(name))) return TabSwitch{tab.ref, QLatin1String(name)};
    }
    if (tab.actions.size() == 1 && !tab.actions.constFirst().isEmpty())
        return TabSwitch{tab.ref, tab.actions.constFirst()};
    return std::nullopt;
}

void BrowserController::readState(AccessibleApps& apps, qint64 processID, const QString& windowTitle, QObject* context,
                                  std::function<void(std::optional<BrowserState>, TreeReading)> done)
{
    apps.readFrontWindow(
        {processID, windowTitle, false}, context, [done = std::move(done)](const AccessibleRead& read) {
            if (!done) return;
            switch (read.outcome) {
            case AccessibleRead::Outcome::read: {
                std::optional<BrowserState> state = read.window ? stateFromWindow(*read.window) : std::nullopt;
                // A window without a tab strip is one the browser does not show in full yet.
                return done(std::move(state), TreeReading::read);
            }
            case AccessibleRead::Outcome::noTree:
            case AccessibleRead::Outcome::absent: return done(std::nullopt, TreeReading::needsBrowserControl);
            case AccessibleRead::Outcome::unreadable: return done(std::nullopt, TreeReading::unreadable);
            case AccessibleRead::Outcome::unavailable: return done(std::nullopt, TreeReading::unavailable);
            }
        });
}

void BrowserController::activateTab(AccessibleApps& apps, qint64 processID, const QString& windowTitle, qint64 index)
{
    QPointer<AccessibleApps> reader(&apps);
    apps.readFrontWindow({processID, windowTitle, false}, &apps, [reader, index](const AccessibleRead& read) {
        if (!reader || !read.ok()) return;
        if (const std::optional<TabSwitch> target = tabSwitch(*read.window, index))
            reader->perform(target->ref, target->action, reader, {});
    });
}
