#include "skins/BrowserServices.h"

#include "foundation/AppSettings.h"
#include "platform/AccessibleApps.h"
#include "skins/BrowserController.h"
#include "skins/BrowserBookmarks.h"
#include "skins/BrowserKeys.h"
#include "skins/FaviconProvider.h"
#include "skins/FrontmostAppMonitor.h"
#include "skins/ScriptedBrowser.h"
#include "skins/TabThumbnailProvider.h"

BrowserServices::BrowserServices(Platform platform, Scheduler& scheduler, AppSettings& settings,
                                 FrontmostAppMonitor& monitor)
    : platform_(platform)
    , monitor_(monitor)
{
    if (!platform_.scripts) {
        ownScripts_ = std::make_unique<UnavailableScriptedBrowser>();
        platform_.scripts = ownScripts_.get();
    }
    if (!platform_.capturer) {
        ownCapturer_ = WindowCapturer::create();
        platform_.capturer = ownCapturer_.get();
    }
    if (!platform_.accessibleApps) {
        ownAccessibleApps_ = AccessibleApps::create();
        platform_.accessibleApps = ownAccessibleApps_.get();
    }
    keys_ = std::make_unique<BrowserKeys>(platform_.activeWindow, platform_.keystrokes, scheduler);
    bookmarks_ = std::make_unique<BrowserBookmarks>(keys_.get(), scheduler);
    favicons_ = std::make_unique<FaviconProvider>([&settings] { return settings.faviconServiceOrigin(); });
    thumbnails_ = std::make_unique<TabThumbnailProvider>(
        *platform_.capturer, scheduler.clock(), [&monitor] { return monitor.browser().url; },
        [&monitor](const QString& url) { return monitor.tabAddresses().holds(url); });
    monitor.setBrowserReading(platform_.scripts, &scheduler.clock(),
                              [thumbnails = thumbnails_.get()](qint32 processID, const std::optional<QString>& url) {
                                  thumbnails->captureActiveTab(processID, url);
                              });
    monitor.setBrowserTree(platform_.accessibleApps);
    // The browser tells when its tabs change: the tabs are read then, and once more after the
    // spacing between reads when the change came too soon after the last read.
    treeChanges_ =
        QObject::connect(&monitor, &FrontmostAppMonitor::browserTreeChanged, &monitor, [this, &monitor, &scheduler] {
            // Closed island: the last tabs stay, nothing is read.
            if (!monitor.richBrowserUpdatesEnabled) return;
            const std::optional<double> last = monitor.lastBrowserFetch;
            const double now = scheduler.clock().continuous();
            if (!last || now - *last > FrontmostAppMonitor::kBrowserReadSpacing) {
                monitor.refreshBrowserState();
                return;
            }
            if (trailingRead_.isActive()) return;
            const double wait = FrontmostAppMonitor::kBrowserReadSpacing - (now - *last) + 0.05;
            trailingRead_ = scheduler.after(wait, [&monitor] { monitor.refreshBrowserState(); });
        });
}

void BrowserServices::setAccessibleApps(AccessibleApps* apps)
{
    platform_.accessibleApps = apps;
    monitor_.setBrowserTree(apps);
}

bool BrowserServices::canReadTabs() const
{
    return platform_.scripts->isAvailable() || platform_.accessibleApps->isAvailable();
}

void BrowserServices::activateTab(const FrontmostApp& app, const std::optional<QString>& windowTitle, qint64 index)
{
    if (!platform_.scripts->isAvailable() && platform_.accessibleApps->isAvailable()) {
        BrowserController::activateTab(*platform_.accessibleApps, app.processID, windowTitle.value_or(QString()),
                                       index);
        return;
    }
    platform_.scripts->activateTab(app.bundleID, index);
}

BrowserServices::~BrowserServices() { QObject::disconnect(treeChanges_); }
