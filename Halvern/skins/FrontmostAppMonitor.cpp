#include "skins/FrontmostAppMonitor.h"

FrontmostAppMonitor::FrontmostAppMonitor(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler)
{
}

void FrontmostAppMonitor::setApp(std::optional<FrontmostApp> app)
{
    app_ = std::move(app);
    emit appChanged(app_);
}

void FrontmostAppMonitor::setWindowTitle(std::optional<QString> title)
{
    windowTitle_ = std::move(title);
    emit windowTitleChanged(windowTitle_);
}

void FrontmostAppMonitor::setFullscreen(bool fullscreen)
{
    isFullscreen_ = fullscreen;
    emit isFullscreenChanged(isFullscreen_);
}

void FrontmostAppMonitor::setAgent(std::optional<AgentStatus> agent)
{
    agent_ = std::move(agent);
    emit agentChanged(agent_);
}

void FrontmostAppMonitor::setRunningAgent(std::optional<AgentStatus> agent)
{
    runningAgent_ = std::move(agent);
    emit runningAgentChanged(runningAgent_);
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
