#include "core/AgentController.h"

#include "core/AppServices.h"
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

struct KnownAgent {
    AgentSource source;
    const char* bundleID;
    const char* name;
};

constexpr KnownAgent kKnownAgents[] = {
    {AgentSource::claude, "com.anthropic.claudefordesktop", "Claude"},
    {AgentSource::codex, "com.openai.codex", "Codex"},
    {AgentSource::antigravity, "com.google.antigravity", "Antigravity"},
};

const KnownAgent& knownAgent(AgentSource source)
{
    return *std::find_if(std::begin(kKnownAgents), std::end(kKnownAgents),
                         [source](const KnownAgent& agent) { return agent.source == source; });
}

}  // namespace

AgentController::AgentController(AppSettings& settings, Scheduler& scheduler, AppServices& services,
                                 IslandStage& island, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , scheduler_(scheduler)
    , services_(services)
    , island_(island)
{
    AgentPermissionService& permissions = services_.agentPermissions();
    connect(&permissions, &AgentPermissionService::requestArrived, this, [this] { presentRequest(); });
    // A request named before the service listed it shows once the list holds it.
    observe(
        &permissions, &AgentPermissionService::pendingChanged,
        [&permissions] { return permissions.pending().isEmpty(); }, this, scheduler_, Delivery::changesLater(),
        [this](bool empty) {
            if (empty) {
                requestAwaitsIsland_ = false;
            } else if (requestAwaitsIsland_) {
                surfacePendingRequest();
            }
        });
    // The prompt shows the session that asks, read once for each request.
    const auto shownRequestID = [this] {
        const auto request = shownRequest();
        return request ? request->id : QString();
    };
    const auto read = [this](const QString&) { readSession(shownRequest()); };
    observe(&permissions, &AgentPermissionService::pendingChanged, shownRequestID, this, scheduler_,
            Delivery::changesNow(), read);
    observe(&settings_, &AppSettings::agentPermissionsEnabledChanged, shownRequestID, this, scheduler_,
            Delivery::changesNow(), read);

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
    connect(this, &AgentController::permissionSessionChanged, this, [this, sessionSeen] {
        if (permissionSession_) sessionSeen(permissionSession_->status);
    });
}

std::optional<DisplayedAgent> AgentController::displayed() const
{
    if (const auto app = island_.activeSkinApp();
        app && SkinCatalog::definition(app->bundleID, app->name).kind == SkinKind::agent) {
        return DisplayedAgent{*app, services_.frontmostApp().agent()};
    }
    if (const auto app = backgroundApp()) return DisplayedAgent{*app, services_.frontmostApp().runningAgent()};
    return std::nullopt;
}

std::optional<AgentStatus> AgentController::backgroundStatus() const
{
    if (!settings_.skinsEnabled() || !settings_.agentSkinsEnabled() || !settings_.agentBackgroundEnabled())
        return std::nullopt;
    if (island_.activeSkinApp()) return std::nullopt;
    auto status = services_.frontmostApp().runningAgent();
    if (!status) return std::nullopt;
    const QString bundleID = knownAgent(status->source).bundleID;
    if (settings_.suppressedSkinBundleIDs().contains(bundleID) ||
        settings_.agentBackgroundSuppressedIDs().contains(bundleID)) {
        return std::nullopt;
    }
    return status;
}

std::optional<FrontmostApp> AgentController::backgroundApp() const
{
    const auto status = backgroundStatus();
    if (!status) return std::nullopt;
    const KnownAgent& agent = knownAgent(status->source);
    return FrontmostApp{agent.bundleID, agent.name, 0, status->startedAt.value_or(scheduler_.clock().wallNow())};
}

std::optional<DisplayedAgent> AgentController::panelAgent() const
{
    const auto request = shownRequest();
    std::optional<DisplayedAgent> shown = displayed();
    if (!request) return shown;
    std::optional<AgentStatus> status;
    if (permissionSession_ && permissionSession_->requestID == request->id) status = permissionSession_->status;
    // Only Claude Code asks through the hook: its app when it is the one shown.
    if (shown && SkinCatalog::definition(shown->app.bundleID, shown->app.name).agentSource == AgentSource::claude) {
        return DisplayedAgent{shown->app, std::move(status)};
    }
    return DisplayedAgent{FrontmostApp{QStringLiteral("com.anthropic.claudefordesktop"), QStringLiteral("Claude"), 0,
                                       scheduler_.clock().wallNow()},
                          std::move(status)};
}

std::optional<AgentPermissionRequest> AgentController::shownRequest() const
{
    if (!settings_.agentPermissionsEnabled()) return std::nullopt;
    return services_.agentPermissions().current();
}

void AgentController::readSession(const std::optional<AgentPermissionRequest>& request)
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
    const QPointer<AgentController> self(this);
    services_.agentSessions().requestClaudeSession(
        *request->sessionID, request->cwd, [self, id = request->id](std::optional<AgentStatus> status) {
            // A reply for a request answered meanwhile is dropped.
            if (!self || !self->permissionSession_ || self->permissionSession_->requestID != id) return;
            self->permissionSession_->status = std::move(status);
            emit self->permissionSessionChanged();
        });
}

double AgentController::promptGrowth() const
{
    const auto request = shownRequest();
    if (!request || request->id != promptGrowth_.first) return 0;
    return std::clamp(promptGrowth_.second, 0.0, island::IslandLayout::maxAgentPromptGrowth);
}

void AgentController::setPromptGrowth(const QString& requestID, double growth)
{
    if (promptGrowth_ == std::pair(requestID, growth)) return;
    promptGrowth_ = {requestID, growth};
    emit promptGrowthChanged();
}

void AgentController::presentRequest()
{
    if (!settings_.agentPermissionsEnabled()) return;
    Haptics::tick();
    // The service names a new request while it reads its folder and lists it when the reading is
    // done: the first request surfaces once the list holds it.
    if (services_.agentPermissions().pending().isEmpty()) {
        requestAwaitsIsland_ = true;
        return;
    }
    surfacePendingRequest();
}

void AgentController::islandClosed()
{
    if (requestAwaitsIsland_) surfacePendingRequest();
}

void AgentController::surfacePendingRequest()
{
    requestAwaitsIsland_ = false;
    if (services_.agentPermissions().pending().isEmpty() || !settings_.agentPermissionsEnabled()) return;
    const IslandPresentation shown = island_.presentation();
    if (shown == IslandPresentation::expanded(IslandActivity::skin)) return;
    // An island open on something else is not taken over: the request waits for it to close.
    if (shown.isExpanded() || !island_.lockAllows(IslandActivity::skin)) {
        requestAwaitsIsland_ = true;
        return;
    }
    island_.expandPinned(IslandActivity::skin, false);
}

void AgentController::answer(const AgentPermissionRequest& request, bool allow)
{
    services_.agentPermissions().decide(request, allow);
    Haptics::tick();
    if (!services_.agentPermissions().pending().isEmpty()) return;
    if (island_.presentation() != IslandPresentation::expanded(IslandActivity::skin) || !island_.isPinnedOpen()) return;
    closeTask_ = scheduler_.after(kCloseAfterLastAnswer, [this] {
        if (services_.agentPermissions().pending().isEmpty()) island_.closeExpanded();
    });
}

void AgentController::injectPreview(AgentStatus::State state)
{
    services_.frontmostApp().injectAgentPreview(state);
    island_.refreshCompactAccessory();
}

void AgentController::restorePreview()
{
    services_.frontmostApp().restoreAgentPreview();
    island_.refreshCompactAccessory();
}
