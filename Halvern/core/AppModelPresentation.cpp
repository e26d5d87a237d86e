// The island's presentation: peeks, hover, pinning, opening, cycling and closing.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"

#include "agents/AgentPermissionService.h"
#include "calendar/CalendarService.h"
#include "calendar/CallSessionMonitor.h"
#include "media/MediaRemoteService.h"
#include "notifications/NotificationInboxService.h"
#include "skins/FrontmostAppMonitor.h"
#include "tray/AirDropService.h"
#include "tray/CloudShareService.h"
#include "tray/TrayStore.h"
#include "updates/UpdateService.h"

using island::IslandActivity;
using island::IslandPresentation;

namespace {

constexpr double kHoverSettleDelay = 0.15;
constexpr double kHoverExitDelay = 1.0;

int sizeRank(const IslandPresentation& p)
{
    switch (p.kind()) {
    case IslandPresentation::Kind::compact: return 0;
    case IslandPresentation::Kind::hover: return 1;
    case IslandPresentation::Kind::peek: return 2;
    case IslandPresentation::Kind::expanded: return 3;
    }
    return 0;
}

// The expanded island a tapped peek opens on.
IslandActivity expandedActivityForPeek(IslandActivity peek)
{
    switch (peek) {
    case IslandActivity::volume:
    case IslandActivity::brightness:
    case IslandActivity::battery:
    case IslandActivity::connectivity: return IslandActivity::system;
    case IslandActivity::focus: return IslandActivity::focus;
    case IslandActivity::media: return IslandActivity::media;
    default: return IslandActivity::home;
    }
}

}  // namespace

bool AppModel::isResting() const { return presentation_.isCompact() || presentation_.isHover(); }

void AppModel::setPresentation(IslandPresentation presentation)
{
    const IslandPresentation old = presentation_;
    presentation_ = presentation;

    if (nextPresentationAnimation_) {
        presentationAnimation_ = *nextPresentationAnimation_;
    } else {
        const double speed = settings_.animationSpeed();
        const int from = sizeRank(old), to = sizeRank(presentation);
        if (from < to) {
            presentationAnimation_ = Springs::grow(speed);
        } else if (from > to) {
            presentationAnimation_ = Springs::shrink(speed);
        } else {
            presentationAnimation_ = Springs::settle(speed);
        }
    }
    nextPresentationAnimation_.reset();

    // Dropped files belong to the file-drop card; nothing of a drop outlives it.
    const auto fileDropCard = IslandPresentation::expanded(IslandActivity::fileDrop);
    if (old == fileDropCard && presentation != fileDropCard) drops_.clear();

    // Once the island has shrunk back to rest, choose what sits beside the notch again.
    const bool wasCovering = old.isPeek() || old.isExpanded();
    if (wasCovering && isResting()) {
        refreshTask_ = scheduler_.after(0, [this] { refreshCompactAccessory(); });
    }
    emit presentationChanged(presentation_);
}

void AppModel::setTransientActivity(std::optional<TransientActivity> activity)
{
    transientActivity_ = std::move(activity);
    emit transientActivityChanged();
}

void AppModel::setSelectedActivity(IslandActivity activity)
{
    selectedActivity_ = activity;
    emit selectedActivityChanged(activity);
}

void AppModel::setPinnedOpen(bool pinned)
{
    isPinnedOpen_ = pinned;
    emit isPinnedOpenChanged(pinned);
}

void AppModel::setUsesNotchAttachedShape(bool attached)
{
    if (attached == usesNotchAttachedShape_) return;
    usesNotchAttachedShape_ = attached;
    emit usesNotchAttachedShapeChanged(attached);
}

void AppModel::setNotchMetrics(double compactWidth, double notchHeight)
{
    if (compactWidth == compactNotchWidth_ && notchHeight == physicalNotchHeight_) return;
    compactNotchWidth_ = compactWidth;
    physicalNotchHeight_ = notchHeight;
    emit notchMetricsChanged();
}

void AppModel::endPeek()
{
    setTransientActivity(std::nullopt);
    // Back at rest: slightly enlarged while the pointer is still over the island.
    setPresentation(isHovered_ ? IslandPresentation::hover() : IslandPresentation::compact());
}

void AppModel::removePeek()
{
    dismissTask_.cancel();
    endPeek();
}

void AppModel::presentTransient(const TransientRequest& request)
{
    if (isPinnedOpen_) return;
    if (!request.force && presentation_.isPeek() && !arbiter_.shouldInterrupt(presentation_.activity(), request.kind)) {
        return;
    }
    const bool samePeekOnScreen = presentation_ == IslandPresentation::peek(request.kind);
    dismissTask_.cancel();
    // A pending hover exit belongs to the peek the pointer left; the new one runs its own course.
    hoverTask_.cancel();
    ++hudSequence_;
    setTransientActivity(TransientActivity{request.kind, request.title, request.subtitle, request.value, request.symbol,
                                           hudSequence_, request.atLimit, request.deviceConnected, std::nullopt});
    setPresentation(IslandPresentation::peek(request.kind));
    if (!samePeekOnScreen) Haptics::tick();

    dismissTask_ = scheduler_.after(request.duration, [this] {
        // Under the pointer or pinned the peek stays; leaving the island ends it later.
        if (isHovered_ || isPinnedOpen_) return;
        endPeek();
    });
}

void AppModel::setHovered(bool hovered)
{
    const bool entry = hovered && !isHovered_;
    isHovered_ = hovered;
    emit isHoveredChanged(hovered);
    hoverTask_.cancel();
    if (entry && settings_.hoverHaptic()) Haptics::tap();
    // The resting island follows the pointer between compact and hover.
    if (hovered && presentation_.isCompact()) setPresentation(IslandPresentation::hover());
    if (!hovered && presentation_.isHover()) setPresentation(IslandPresentation::compact());
    if (hovered || isPinnedOpen_) return;

    hoverTask_ = scheduler_.after(kHoverSettleDelay, [this] {
        if (!presentation_.isPeek()) return;
        hoverTask_ = scheduler_.after(kHoverExitDelay, [this] {
            if (isHovered_ || isPinnedOpen_ || !presentation_.isPeek()) return;
            endPeek();
        });
    });
}

void AppModel::togglePinned()
{
    if (isScreenLocked_) return;
    if (compactAccessory_ == CompactAccessory::updateAvailable) {
        dismissUpdateChip();
        return;
    }
    setPinnedOpen(!isPinnedOpen_);
    if (isPinnedOpen_) {
        if (auto activity = activityBehind(compactAccessory_)) setSelectedActivity(*activity);
        open();
        if (!isRunning_ && presentation_.isExpanded()) openedBeforeRunning_ = presentation_.activity();
    } else if (!isHovered_) {
        collapse();
    }
}

void AppModel::dismissUpdateChip()
{
    // The update chip opens the About page instead of the island.
    services_.updates().markChipShown();
    flashes_.dismissUpdate();
    if (openSettings) openSettings(QStringLiteral("about"));
}

IslandActivity AppModel::openTarget() const
{
    const IslandActivity selected = selectedActivity_;
    const auto enabled = enabledExpandedActivities();
    const bool keep = (selected == IslandActivity::skin && (activeSkinApp() || agents_.panelAgent())) ||
                      (selected == IslandActivity::meeting && services_.callMonitor().active().has_value()) ||
                      (selected == IslandActivity::transcribe && settings_.transcriptionEnabled()) ||
                      std::find(enabled.begin(), enabled.end(), selected) != enabled.end();
    return keep ? selected : IslandActivity::home;
}

void AppModel::open()
{
    const IslandActivity target = openTarget();
    if (!lockAllows(target)) return;

    dismissTask_.cancel();
    setTransientActivity(std::nullopt);
    if (target != selectedActivity_) setSelectedActivity(target);
    setPresentation(IslandPresentation::expanded(target));
    Haptics::tick();
}

void AppModel::collapse()
{
    if (isPinnedOpen_) return;
    dismissTask_.cancel();
    endPeek();
}

void AppModel::closeExpanded()
{
    setPinnedOpen(false);
    hoverTask_.cancel();
    dismissTask_.cancel();
    endPeek();
    // A transfer still sending goes back to its progress peek.
    if (services_.airDrop().phase().isSending())
        showAirDropHUD({services_.airDrop().phase(), services_.airDrop().files()});
}

bool AppModel::lockAllows(IslandActivity activity) const
{
    // A locked machine offers peeks and the now-playing card, nothing that reveals its data.
    return !isScreenLocked_ || activity == IslandActivity::media;
}

void AppModel::expandPinned(IslandActivity activity, bool tick)
{
    dismissTask_.cancel();
    setTransientActivity(std::nullopt);
    setPinnedOpen(true);
    setSelectedActivity(activity);
    setPresentation(IslandPresentation::expanded(activity));
    if (tick) Haptics::tick();
}

void AppModel::select(IslandActivity activity)
{
    if (!lockAllows(activity)) return;
    setSelectedActivity(activity);
    setPinnedOpen(true);
    setPresentation(IslandPresentation::expanded(activity));
    Haptics::tick();
}

void AppModel::cycleExpandedActivity()
{
    const auto next = island::ExpandedActivityCycle::next(selectedActivity_, enabledExpandedActivities());
    if (!next || *next == selectedActivity_ || !lockAllows(*next)) return;
    setSelectedActivity(*next);
    setPresentation(IslandPresentation::expanded(*next));
    Haptics::tick();
}

void AppModel::openFromPeek(IslandActivity activity)
{
    const IslandActivity target = expandedActivityForPeek(activity);
    if (!lockAllows(target)) return;
    expandPinned(target, true);
}

void AppModel::openAirDropActivity()
{
    if (isScreenLocked_ || services_.airDrop().phase().isIdle()) return;
    expandPinned(IslandActivity::airdrop, false);
}

void AppModel::openNotificationsActivity()
{
    if (isScreenLocked_ || services_.inbox().notifications().isEmpty()) return;
    expandPinned(IslandActivity::notification, true);
}

bool AppModel::isMediaPlaying() const { return settings_.mediaEnabled() && services_.media().state().isPlaying(); }

std::vector<IslandActivity> AppModel::enabledExpandedActivities() const
{
    std::vector<IslandActivity> list{IslandActivity::home};
    if (isMediaPlaying()) list.push_back(IslandActivity::media);
    if (settings_.focusEnabled()) list.push_back(IslandActivity::focus);
    if (settings_.transcriptionEnabled()) list.push_back(IslandActivity::transcribe);
    if (settings_.calendarEnabled() && !services_.calendar().events().isEmpty())
        list.push_back(IslandActivity::calendar);
    if (settings_.notificationsEnabled() && !services_.inbox().notifications().isEmpty())
        list.push_back(IslandActivity::notification);
    if (settings_.shelfEnabled() && !services_.shelf().items().isEmpty()) list.push_back(IslandActivity::shelf);
    return list;
}

double AppModel::islandExtraHeight() const
{
    const auto& battery = connectedDeviceBattery_;
    island::ExtraHeightInputs inputs;
    inputs.presentation = presentation_;
    inputs.agentDisplayed = agents_.panelAgent().has_value();
    inputs.agentPromptGrowth = agents_.promptGrowth();
    inputs.deviceBatteryKnown = battery && (battery->left || battery->caseLevel || battery->right || battery->single);
    inputs.uploadCompleted = services_.cloudShare().phase().kind == CloudShareService::Phase::Kind::completed;
    // The calendar's events are looked through only while its card shows.
    if (presentation_ == island::IslandPresentation::expanded(IslandActivity::calendar)) {
        const auto imminent = services_.calendar().imminentMeeting(scheduler_.clock().wallNow());
        const auto events = services_.calendar().events();
        inputs.calendarFullAccess = services_.calendar().hasFullAccess();
        inputs.imminentMeeting = imminent.has_value();
        inputs.otherCalendarEvents = std::count_if(
            events.begin(), events.end(), [&](const auto& event) { return !imminent || event.id != imminent->id; });
    }
    if (presentation_ == island::IslandPresentation::expanded(IslandActivity::notification))
        inputs.messages = services_.inbox().notifications().size();
    return island::IslandLayout::extraHeight(inputs);
}

void AppModel::watchIslandDimensions()
{
    // Everything the size rule and the extra height read.
    const auto update = [this] { updateIslandDimensions(); };
    connect(this, &AppModel::presentationChanged, this, update);
    connect(this, &AppModel::compactAccessoryChanged, this, update);
    connect(this, &AppModel::measuredFlanksChanged, this, update);
    connect(this, &AppModel::notchMetricsChanged, this, update);
    connect(this, &AppModel::connectedDeviceBatteryChanged, this, update);
    connect(&services_.cloudShare(), &CloudShareService::phaseChanged, this, update);
    connect(&services_.calendar(), &CalendarService::eventsChanged, this, update);
    connect(&services_.calendar(), &CalendarService::authorizationStatusChanged, this, update);
    connect(&services_.inbox(), &NotificationInboxService::notificationsChanged, this, update);
    connect(&services_.frontmostApp(), &FrontmostAppMonitor::appChanged, this, update);
    connect(&services_.frontmostApp(), &FrontmostAppMonitor::isFullscreenChanged, this, update);
    connect(&services_.frontmostApp(), &FrontmostAppMonitor::runningAgentChanged, this, update);
    // A permission request shows the agent's panel in place of the skin in front.
    connect(&services_.agentPermissions(), &AgentPermissionService::pendingChanged, this, update);
    connect(&agents_, &AgentController::promptGrowthChanged, this, update);
    for (auto signal : {&AppSettings::skinsEnabledChanged, &AppSettings::agentSkinsEnabledChanged,
                        &AppSettings::browserSkinsEnabledChanged, &AppSettings::agentBackgroundEnabledChanged,
                        &AppSettings::agentPermissionsEnabledChanged}) {
        connect(&settings_, signal, this, update);
    }
    connect(&settings_, &AppSettings::suppressedSkinBundleIDsChanged, this, update);
    connect(&settings_, &AppSettings::agentBackgroundSuppressedIDsChanged, this, update);
    lastDimensions_ = islandDimensions();
}

void AppModel::updateIslandDimensions()
{
    const auto dimensions = islandDimensions();
    if (dimensions == lastDimensions_) return;
    lastDimensions_ = dimensions;
    emit islandDimensionsChanged(dimensions);
}

island::IslandDimensions AppModel::islandDimensions() const
{
    auto size = island::IslandLayout::dimensions(presentation_, compactNotchWidth_, physicalNotchHeight_,
                                                 accessoryShoulderWidth(), islandFlanks());
    size.height += islandExtraHeight();
    return size;
}
