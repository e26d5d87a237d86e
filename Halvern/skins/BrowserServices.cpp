#include "skins/BrowserServices.h"

#include "foundation/AppSettings.h"
#include "skins/BrowserBookmarks.h"
#include "skins/BrowserKeys.h"
#include "skins/BrowserScriptRunner.h"
#include "skins/FaviconProvider.h"
#include "skins/FrontmostAppMonitor.h"
#include "skins/TabThumbnailProvider.h"

BrowserServices::BrowserServices(Platform platform, Scheduler& scheduler, AppSettings& settings,
                                 FrontmostAppMonitor& monitor)
    : platform_(platform)
{
    if (!platform_.scripts) {
        ownScripts_ = BrowserScriptRunner::create();
        platform_.scripts = ownScripts_.get();
    }
    if (!platform_.capturer) {
        ownCapturer_ = std::make_unique<UnavailableWindowCapturer>();
        platform_.capturer = ownCapturer_.get();
    }
    keys_ = std::make_unique<BrowserKeys>(platform_.activeWindow, platform_.keystrokes, scheduler);
    bookmarks_ = std::make_unique<BrowserBookmarks>(keys_.get(), scheduler);
    favicons_ = std::make_unique<FaviconProvider>([&settings] { return settings.faviconServiceOrigin(); });
    thumbnails_ = std::make_unique<TabThumbnailProvider>(*platform_.capturer, scheduler.clock(),
                                                         [&monitor] { return monitor.browser().url; });
    monitor.setBrowserReading(platform_.scripts, &scheduler.clock(),
                              [thumbnails = thumbnails_.get()](qint32 processID, const std::optional<QString>& url) {
                                  thumbnails->captureActiveTab(processID, url);
                              });
}

BrowserServices::~BrowserServices() = default;
