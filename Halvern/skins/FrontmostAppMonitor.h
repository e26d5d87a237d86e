#pragma once

#include "agents/AgentStatus.h"
#include "foundation/Scheduler.h"
#include "skins/FrontmostApp.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// Knows which app is in front and what it shows, so the island can wear its skin. Watching
// app activation, window titles, full screen, browser tabs and agent sessions arrives with the
// desktop backend; for now the monitor runs and publishes what a backend gives it.
class FrontmostAppMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<FrontmostApp> app READ app NOTIFY appChanged)
    Q_PROPERTY(std::optional<QString> windowTitle READ windowTitle NOTIFY windowTitleChanged)
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY isFullscreenChanged)
    Q_PROPERTY(std::optional<AgentStatus> agent READ agent NOTIFY agentChanged)
    Q_PROPERTY(std::optional<AgentStatus> runningAgent READ runningAgent NOTIFY runningAgentChanged)

public:
    explicit FrontmostAppMonitor(Scheduler& scheduler, QObject* parent = nullptr);

    const std::optional<FrontmostApp>& app() const { return app_; }
    void setApp(std::optional<FrontmostApp> app);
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
    bool isRunning() const { return running_; }

    // Tab reads happen only while this is on (the island shows the expanded skin).
    bool richBrowserUpdatesEnabled = false;
    // When the last tab read started; set it to a null date to allow the next read at once.
    QDateTime lastBrowserFetch;
    // Reads the front browser window's tabs when allowed and due.
    void refreshBrowserState();
    // Reads the session status of the agent app in front.
    void refreshAgentState();

    // Whether a window of the frontmost app (not this one) covers a whole screen.
    static bool frontmostWindowCoversTheScreen();

signals:
    void appChanged(const std::optional<FrontmostApp>& app);
    void windowTitleChanged(const std::optional<QString>& windowTitle);
    void isFullscreenChanged(bool isFullscreen);
    void agentChanged(const std::optional<AgentStatus>& agent);
    void runningAgentChanged(const std::optional<AgentStatus>& runningAgent);

private:
    Scheduler& scheduler_;  // the window-title and background-agent timers run on it
    std::optional<FrontmostApp> app_;
    std::optional<QString> windowTitle_;
    bool isFullscreen_ = false;
    std::optional<AgentStatus> agent_;
    std::optional<AgentStatus> runningAgent_;
    bool running_ = false;
};
