// The coding agents on the island: permission requests, the panel's agent and the tour's preview.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"
#include "foundation/Observe.h"

#include "agents/AgentPermissionService.h"
#include "agents/AgentSessions.h"
#include "agents/ClaudeUsageService.h"
#include "skins/FrontmostAppMonitor.h"
#include "skins/SkinCatalog.h"

#include "IslandCore/IslandLayout.h"

#include <QPointer>

#include <algorithm>

using island::IslandActivity;
using island::IslandPresentation;

namespace {
constexpr double kCloseAfterLastAnswer = 0.45;
}  // namespace

void AppModel::wireAgents()
{
    // A request that came while the island was open on something else shows once it closes; one
    // named before the service listed it, once the list holds it.
    observe(
        this, &AppModel::presentationChanged, [this] { return presentation_.isExpanded(); }, this, scheduler_,
        Delivery::changesLater(),
        [this](bool expanded) {
            if (!expanded && permissionAwaitsIsland_) surfacePendingPermission();
        });
    observe(
        &services_.agentPermissions(), &AgentPermissionService::pendingChanged,
        [this] { return services_.agentPermissions().pending().isEmpty(); }, this, scheduler_, Delivery::changesLater(),
        [this](bool empty) {
            if (empty) {
                permissionAwaitsIsland_ = false;
            } else if (permissionAwaitsIsland_) {
                surfacePendingPermission();
            }
        });
    // The prompt shows the session that asks, read once for each request.
    const auto shownRequestID = [this] {
        const auto request = shownPermissionRequest();
        return request ? request->id : QString();
    };
    const auto readSession = [this](const QString&) { readPermissionSession(shownPermissionRequest()); };
    observe(&services_.agentPermissions(), &AgentPermissionService::pendingChanged, shownRequestID, this, scheduler_,
            Delivery::changesNow(), readSession);
    observe(&settings_, &AppSettings::agentPermissionsEnabledChanged, shownRequestID, this, scheduler_,
            Delivery::changesNow(), readSession);

    // A Claude Code session on show while the estimate found none: its log may be the first one,
    // so the logs are read again now rather than at the next refresh.
    const auto sessionSeen = [this](const std::optional<AgentStatus>& status) {
        ClaudeUsageService& usage = services_.claudeUsage();
        if (status && status->source == AgentSource::claude && usage.isRunning() && !usage.usage()) usage.refresh();
    };
    FrontmostAppMonitor& monitor = services_.frontmostApp();
    connect(&monitor, &FrontmostAppMonitor::agentChanged, this,
            [&monitor, sessionSeen] { sessionSeen(monitor.agent()); });
    connect(&monitor, &FrontmostAppMonitor::runningAgentChanged, this,
            [&monitor, sessionSeen] { sessionSeen(monitor.runningAgent()); });
    connect(this, &AppModel::permissionSessionChanged, this, [this, sessionSeen] {
        if (permissionSession_) sessionSeen(permissionSession_->status);
    });
}

void AppModel::readPermissionSession(const std::optional<AgentPermissionRequest>& request)
{
    if (!request) {
        if (permissionSession_) {
            permissionSession_.reset();
            emit permissionSessionChanged();
        }
        return;
    }
    if (permissionSession_ && permissionSession_->requestID == request->id) return;
    permissionSession_ = PermissionSession{request->id, std::nullopt};
    emit permissionSessionChanged();
    if (!request->sessionID) return;
    const QPointer<AppModel> self(this);
    services_.agentSessions().requestClaudeSession(
        *request->sessionID, request->cwd, [self, id = request->id](std::optional<AgentStatus> status) {
            // A reply for a request answered meanwhile is dropped.
            if (!self || !self->permissionSession_ || self->permissionSession_->requestID != id) return;
            self->permissionSession_->status = std::move(status);
            emit self->permissionSessionChanged();
        });
}

std::optional<AgentPermissionRequest> AppModel::shownPermissionRequest() const
{
    if (!settings_.agentPermissionsEnabled()) return std::nullopt;
    return services_.agentPermissions().current();
}

double AppModel::agentPromptGrowth() const
{
    const auto request = shownPermissionRequest();
    if (!request || request->id != agentPromptGrowth_.first) return 0;
    return std::clamp(agentPromptGrowth_.second, 0.0, island::IslandLayout::maxAgentPromptGrowth);
}

void AppModel::setAgentPromptGrowth(const QString& requestID, double growth)
{
    if (agentPromptGrowth_ == std::pair(requestID, growth)) return;
    agentPromptGrowth_ = {requestID, growth};
    updateIslandDimensions();
}

std::optional<AppModel::DisplayedAgent> AppModel::agentForPanel() const
{
    const auto request = shownPermissionRequest();
    std::optional<DisplayedAgent> displayed = displayedAgent();
    if (!request) return displayed;
    std::optional<AgentStatus> status;
    if (permissionSession_ && permissionSession_->requestID == request->id) status = permissionSession_->status;
    // Only Claude Code asks through the hook: its app when it is the one shown.
    if (displayed &&
        SkinCatalog::definition(displayed->app.bundleID, displayed->app.name).agentSource == AgentSource::claude) {
        return DisplayedAgent{displayed->app, std::move(status)};
    }
    return DisplayedAgent{FrontmostApp{QStringLiteral("com.anthropic.claudefordesktop"), QStringLiteral("Claude"), 0,
                                       scheduler_.clock().wallNow()},
                          std::move(status)};
}

void AppModel::presentPermissionRequest(const AgentPermissionRequest&)
{
    if (!settings_.agentPermissionsEnabled()) return;
    Haptics::tick();
    // The service names a new request while it reads its folder and lists it when the reading is
    // done: the first request surfaces once the list holds it.
    if (services_.agentPermissions().pending().isEmpty()) {
        permissionAwaitsIsland_ = true;
        return;
    }
    surfacePendingPermission();
}

void AppModel::surfacePendingPermission()
{
    permissionAwaitsIsland_ = false;
    if (services_.agentPermissions().pending().isEmpty() || !settings_.agentPermissionsEnabled()) return;
    if (presentation_ == IslandPresentation::expanded(IslandActivity::skin)) return;
    // An island open on something else is not taken over: the request waits for it to close.
    if (presentation_.isExpanded() || !lockAllows(IslandActivity::skin)) {
        permissionAwaitsIsland_ = true;
        return;
    }
    dismissTask_.cancel();
    setTransientActivity(std::nullopt);
    setSelectedActivity(IslandActivity::skin);
    setPinnedOpen(true);
    setPresentation(IslandPresentation::expanded(IslandActivity::skin));
}

void AppModel::answerPermission(const AgentPermissionRequest& request, bool allow)
{
    services_.agentPermissions().decide(request, allow);
    Haptics::tick();
    if (!services_.agentPermissions().pending().isEmpty()) return;
    if (presentation_ != IslandPresentation::expanded(IslandActivity::skin) || !isPinnedOpen_) return;
    permissionCloseTask_ = scheduler_.after(kCloseAfterLastAnswer, [this] {
        if (services_.agentPermissions().pending().isEmpty()) closeExpanded();
    });
}

void AppModel::injectAgentPreview(AgentStatus::State state)
{
    services_.frontmostApp().injectAgentPreview(state);
    refreshCompactAccessory();
}

void AppModel::restoreAgentPreview()
{
    services_.frontmostApp().restoreAgentPreview();
    refreshCompactAccessory();
}
