#include "skins/FrontmostAppMonitor.h"
#include "foundation/Publish.h"

FrontmostAppMonitor::FrontmostAppMonitor(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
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

void FrontmostAppMonitor::start()
{
    // Observing app activation and the two refresh timers belong to the desktop backend.
    running_ = true;
}

void FrontmostAppMonitor::stop() { running_ = false; }

void FrontmostAppMonitor::refreshBrowserState()
{
    // Reading browser tabs belongs to the browser backend.
}

void FrontmostAppMonitor::refreshAgentState()
{
    // Reading agent sessions belongs to the session-log reader.
}

bool FrontmostAppMonitor::frontmostWindowCoversTheScreen()
{
    // Reading the window list belongs to the desktop backend.
    return false;
}
