#pragma once

#include "foundation/Scheduler.h"

#include <QMetaObject>
#include <QString>

#include <memory>
#include <optional>

class AccessibleApps;
class ActiveWindow;
class AppSettings;
class BrowserBookmarks;
class BrowserKeys;
class ScriptedBrowser;
class FaviconProvider;
class FrontmostAppMonitor;
struct FrontmostApp;
class TabThumbnailProvider;
class WindowCapturer;
class WindowKeystrokes;

// What the browser skin works with, made together and fed to the frontmost-app monitor: the
// scripts and the accessibility bus that read tabs, the shortcut sender, the bookmarks bar, the
// favicons and the tab pictures. Scripts, a capturer or a bus not given are this desktop's own
// (no browser takes scripts on Linux; windows are pictured on X11).
class BrowserServices final {
public:
    struct Platform {
        ActiveWindow* activeWindow = nullptr;
        WindowKeystrokes* keystrokes = nullptr;
        ScriptedBrowser* scripts = nullptr;
        WindowCapturer* capturer = nullptr;
        AccessibleApps* accessibleApps = nullptr;
    };

    BrowserServices(Platform platform, Scheduler& scheduler, AppSettings& settings, FrontmostAppMonitor& monitor);
    ~BrowserServices();

    ScriptedBrowser& scripts() const { return *platform_.scripts; }
    // Browsers' windows on the accessibility bus: their tabs for browsers that take no scripts.
    AccessibleApps& accessibleApps() const { return *platform_.accessibleApps; }
    // Reads browsers' windows through `apps` from now on (a test's own).
    void setAccessibleApps(AccessibleApps* apps);
    // Whether tabs can be read here at all, by script or through the accessibility bus.
    bool canReadTabs() const;
    // Switches the front browser window to tab `index` (1-based), the way its tabs were read.
    void activateTab(const FrontmostApp& app, const std::optional<QString>& windowTitle, qint64 index);
    BrowserKeys& keys() const { return *keys_; }
    BrowserBookmarks& bookmarks() const { return *bookmarks_; }
    FaviconProvider& favicons() const { return *favicons_; }
    TabThumbnailProvider& thumbnails() const { return *thumbnails_; }

private:
    Platform platform_;
    FrontmostAppMonitor& monitor_;
    std::unique_ptr<ScriptedBrowser> ownScripts_;
    std::unique_ptr<WindowCapturer> ownCapturer_;
    std::unique_ptr<AccessibleApps> ownAccessibleApps_;
    TaskHandle trailingRead_;
    QMetaObject::Connection treeChanges_;
    std::unique_ptr<BrowserKeys> keys_;
    std::unique_ptr<BrowserBookmarks> bookmarks_;
    std::unique_ptr<FaviconProvider> favicons_;
    std::unique_ptr<TabThumbnailProvider> thumbnails_;
};
