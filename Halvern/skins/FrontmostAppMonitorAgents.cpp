// The coding-agent half of the frontmost-app monitor: the session of the agent app in front,
// the newest busy session anywhere, and the guided tour's made-up session.

#include "agents/AgentSessions.h"
#include "skins/FrontmostAppMonitor.h"
#include "skins/SkinCatalog.h"

#include <QPointer>

void FrontmostAppMonitor::setAgentSessions(AgentSessions* sessions)
{
    disconnect(runningAgentConnection_);
    agentSessions_ = sessions;
    if (!agentSessions_) return;
    runningAgentConnection_ =
        connect(agentSessions_, &AgentSessions::runningChanged, this, [this](const std::optional<AgentStatus>& status) {
            if (debugFrozenAgent_ || status == runningAgent_) return;
            setRunningAgent(status);
        });
}

void FrontmostAppMonitor::refreshAgentState()
{
    if (debugFrozenAgent_) return;
    const std::optional<AgentSource> source =
        app_ ? SkinCatalog::definition(app_->bundleID, app_->name).agentSource : std::nullopt;
    if (!source) {
        if (agent_) setAgent(std::nullopt);
        return;
    }
    if (!agentSessions_) return;
    const QString bundleID = app_->bundleID;
    QPointer<FrontmostAppMonitor> self(this);
    agentSessions_->requestStatus(*source, [self, bundleID](std::optional<AgentStatus> status) {
        // A read that finishes after another app came to the front, or during the tour, is dropped.
        if (!self || !self->app_ || self->app_->bundleID != bundleID || self->debugFrozenAgent_) return;
        if (status != self->agent_) self->setAgent(std::move(status));
    });
}

AgentStatus FrontmostAppMonitor::previewStatus(AgentStatus::State state, const QDateTime& now)
{
    using State = AgentStatus::State;
    AgentStatus status;
    status.source = AgentSource::claude;
    status.model = QStringLiteral("Opus 4.8");
    status.project = QStringLiteral("Halvern");
    status.task = QStringLiteral("make claude, codex, antigravity skin \u2014 restrict skins to browsers + AI tools");
    status.tokens = 42100;
    status.turns = 3;
    status.state = state;
    status.startedAt = now.addSecs(-192);
    status.lastActivity = state == State::working   ? now
                          : state == State::waiting ? now.addSecs(-240)
                                                    : now.addSecs(-1900);
    status.contextTokens = 778000;
    status.contextLimit = 1000000;
    status.endedOnAssistant = state == State::waiting;
    qint64 total = 18000;
    for (int i = 0; i < 40; ++i) {
        total += (i * 37 % 240) + (i < 14 ? 900 : i < 22 ? 60 : 1400);
        status.samples.append({now.addSecs(-(40 - i) * 11), total});
    }
    if (state == State::working) {
        status.activity =
            AgentStatus::Activity{QStringLiteral("Bash"), QStringLiteral("cmake --build build --parallel"), now, true};
    } else {
        status.activity = AgentStatus::Activity{QStringLiteral("Edit"), QStringLiteral("blog-auto-writer.md"),
                                                now.addSecs(-240), false};
    }
    status.title = QStringLiteral("Blog auto-writer");
    status.cwd = QStringLiteral("/home/sam/Projects/Halvern");
    status.branch = QStringLiteral("main");
    return status;
}

void FrontmostAppMonitor::injectAgentPreview(AgentStatus::State state)
{
    debugFrozenAgent_ = true;
    const QDateTime now = QDateTime::currentDateTime();
    setApp(
        FrontmostApp{QStringLiteral("com.anthropic.claudefordesktop"), QStringLiteral("Claude"), 0, now.addSecs(-192)});
    // The made-up app has no window: titles are not followed for it.
    frontIsCapturedApp_ = false;
    setAgent(previewStatus(state, now));
}

void FrontmostAppMonitor::restoreAgentPreview()
{
    debugFrozenAgent_ = false;
    setAgent(std::nullopt);
    refreshAgentState();
    if (agentSessions_ && agentSessions_->running() != runningAgent_) setRunningAgent(agentSessions_->running());
}
