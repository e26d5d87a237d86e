#pragma once

#include "agents/AgentStatus.h"
#include "platform/ActiveWindow.h"
#include "skins/BrowserController.h"
#include "skins/FrontmostApp.h"
#include "skins/TabAddresses.h"

#include "foundation/Clock.h"

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AccessibleApps;
class DesktopEntries;
class AgentSessions;
class ScriptedBrowser;

// Knows which app is in front and what it shows, so the island can wear its skin. It follows
// the desktop's active window: each window that comes to the front is captured as an app (by
// the identity its resolver gives it), its title follows the window's renames, and whether a
// browser or agent app in front covers a screen follows the window's state and geometry.
// Nothing runs while nothing changes. Browser tabs and agent sessions are read elsewhere.
class FrontmostAppMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<FrontmostApp> app READ app NOTIFY appChanged)
    Q_PROPERTY(std::optional<QString> windowTitle READ windowTitle NOTIFY windowTitleChanged)
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY isFullscreenChanged)
    Q_PROPERTY(std::optional<AgentStatus> agent READ agent NOTIFY agentChanged)
    Q_PROPERTY(std::optional<AgentStatus> runningAgent READ runningAgent NOTIFY runningAgentChanged)
    Q_PROPERTY(BrowserState browser READ browser NOTIFY browserChanged)

public:
    // Who an app is, as the skins know it.
    struct ResolvedApp {
        QString bundleID;
        QString name;  // the display name; empty takes the bundle identifier
    };
    // Names the app a window belongs to; none for a window of no known app.
    using Resolver = std::function<std::optional<ResolvedApp>(const WindowIdentity&)>;

    // Follows `activeWindow` (nothing is followed without one) while started; `resolver` names
    // the apps, by their WM_CLASS class when none is given.
    explicit FrontmostAppMonitor(ActiveWindow* activeWindow = nullptr, Resolver resolver = {},
                                 QObject* parent = nullptr);

    // The lower-cased WM_CLASS class as bundle identifier and the class as name; none without
    // a class.
    static std::optional<ResolvedApp> resolveByClass(const WindowIdentity& identity);
    // The app as the desktop knows it: the identity table's bundle identifier, and the name of
    // its installed desktop entry (else the class); none for a window without a WM_CLASS.
    static std::optional<ResolvedApp> resolveByDesktopEntry(const WindowIdentity& identity);

    const std::optional<FrontmostApp>& app() const { return app_; }
    void setApp(std::optional<FrontmostApp> app);
    // Whether the window in front now belongs to `app` (not to this program, nor to a window of
    // no known app).
    bool frontIsCapturedApp() const { return frontIsCapturedApp_; }
    // The trimmed title of the front app's focused window.
    const std::optional<QString>& windowTitle() const { return windowTitle_; }
    void setWindowTitle(std::optional<QString> title);
    // Whether a window of the browser or agent app in front fills a screen.
    bool isFullscreen() const { return isFullscreen_; }
    void setFullscreen(bool fullscreen);
    // The session of the coding agent whose app is in front.
    const std::optional<AgentStatus>& agent() const { return agent_; }
    void setAgent(std::optional<AgentStatus> agent);
    // The newest working or waiting agent session, wherever its app is.
    const std::optional<AgentStatus>& runningAgent() const { return runningAgent_; }
    void setRunningAgent(std::optional<AgentStatus> agent);

    void start();
    void stop();
    // The resolver names apps by `entries`: each time they change, the window in front is named
    // again (an app met before the first entries were there gets its entry's name).
    void followEntries(DesktopEntries& entries);
    bool isRunning() const { return running_; }

    // The tabs of the front browser window; empty for no reading.
    const BrowserState& browser() const { return browser_; }
    void setBrowser(BrowserState browser);

    // Where the tabs are read from: `scripts`, spaced on `clock`'s continuous time; after each
    // reading `captureTab` is asked for a picture of the active tab. Without scripts that can
    // reach browsers (or a tree below), no read is ever started.
    using CaptureTab = std::function<void(qint32 processID, const std::optional<QString>& url)>;
    void setBrowserReading(ScriptedBrowser* scripts, const Clock* clock, CaptureTab captureTab = {});
    // Browsers that take no scripts are read through their accessibility tree, when `apps`
    // reaches one; the program read is followed there, so its changes are told (`browserTreeChanged`).
    void setBrowserTree(AccessibleApps* apps);
    // How the last read of the accessibility tree went; `read` before any.
    BrowserController::TreeReading browserTreeReading() const { return browserTreeReading_; }
    // The address of each tab of the browser windows read through their tree, kept while the tab lives.
    const TabAddresses& tabAddresses() const { return tabAddresses_; }

    // Tab reads happen only while this is on (the island shows the expanded skin).
    bool richBrowserUpdatesEnabled = false;
    // When the last tab read started, in continuous seconds; reset it to allow the next read at once.
    std::optional<double> lastBrowserFetch;
    // Tab reads are at least this far apart, unless the caller resets `lastBrowserFetch`.
    static constexpr double kBrowserReadSpacing = 1.5;
    // Reads the front browser window's tabs when allowed and due, or empties `browser` when the
    // app in front is no browser.
    void refreshBrowserState();
    // Reads the session status of the agent app in front.
    void refreshAgentState();

    // The coding agents' sessions: `agent` and `runningAgent` come from them (none without).
    // Whoever owns them decides when they follow the logs.
    void setAgentSessions(AgentSessions* sessions);
    // The guided tour's agent skin: a made-up Claude session in front, kept while frozen.
    void injectAgentPreview(AgentStatus::State state);
    // Ends the tour's preview and reads the real agent state again.
    void restoreAgentPreview();
    bool debugFrozenAgent() const { return debugFrozenAgent_; }
    // The made-up session of the preview at `now`.
    static AgentStatus previewStatus(AgentStatus::State state, const QDateTime& now);

    // Whether a window of the app in front now (not this one, and not necessarily the captured
    // app) covers a whole screen. Asks the window system.
    bool frontmostWindowCoversTheScreen() const;

signals:
    void appChanged(const std::optional<FrontmostApp>& app);
    void windowTitleChanged(const std::optional<QString>& windowTitle);
    void isFullscreenChanged(bool isFullscreen);
    void agentChanged(const std::optional<AgentStatus>& agent);
    void runningAgentChanged(const std::optional<AgentStatus>& runningAgent);
    void browserChanged(const BrowserState& browser);
    void browserTreeReadingChanged(BrowserController::TreeReading reading);
    // The browser whose tabs were read last says its tabs or its page changed.
    void browserTreeChanged();

private:
    // Another window came to the front: capture its app, or follow its title when it belongs
    // to the app already captured.
    void handleFrontChange();
    // The resolver may answer otherwise now: the app in front is renamed, or captured anew.
    void identifyAgain();
    // Publishes the app in front when it is another one; true when it did.
    bool capture();
    void refreshWindowTitle();
    void refreshFullscreen();

    ActiveWindow* activeWindow_;
    Resolver resolver_;
    qint64 ownProcessID_;
    // The window in front belongs to the captured app (not to this program, nor to an unknown).
    bool frontIsCapturedApp_ = false;
    QList<QMetaObject::Connection> connections_;
    std::optional<FrontmostApp> app_;
    std::optional<QString> windowTitle_;
    bool isFullscreen_ = false;
    std::optional<AgentStatus> agent_;
    std::optional<AgentStatus> runningAgent_;
    BrowserState browser_;
    ScriptedBrowser* browserScripts_ = nullptr;
    AccessibleApps* browserTree_ = nullptr;
    BrowserController::TreeReading browserTreeReading_ = BrowserController::TreeReading::read;
    TabAddresses tabAddresses_;
    const Clock* browserClock_ = nullptr;
    CaptureTab captureTab_;
    bool running_ = false;
    AgentSessions* agentSessions_ = nullptr;
    bool debugFrozenAgent_ = false;
    QMetaObject::Connection runningAgentConnection_;
};
