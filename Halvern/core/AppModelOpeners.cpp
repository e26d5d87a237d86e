// Opening and closing the island from swipes, hot keys and the pointer over the notch.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"

#include <QLoggingCategory>

#include <algorithm>

using island::DoubleSwipeDetector;
using island::IslandActivity;
using island::IslandPresentation;
using island::TrackpadSwipeDirection;

namespace {

Q_LOGGING_CATEGORY(lcTrackpad, "com.ardwent.halvern.trackpad")

// A first swipe waits this long for a second one before it counts as a single.
constexpr double kSingleSwipeConfirmDelay = 0.32;

// The notch area widens beyond the compact island and reaches below the notch, so that a
// swipe near the notch still counts.
constexpr double kNotchAreaExtraWidth = 120;
constexpr double kNotchAreaMinWidth = 320;
constexpr double kNotchAreaMinNotchHeight = 32;
constexpr double kNotchAreaExtraHeight = 28;

QRectF notchArea(const QRectF& screen, double compactNotchWidth, double notchHeight)
{
    const double width = std::max(compactNotchWidth + kNotchAreaExtraWidth, kNotchAreaMinWidth);
    const double height = std::max(notchHeight, kNotchAreaMinNotchHeight) + kNotchAreaExtraHeight;
    return {screen.center().x() - width / 2, screen.top(), width, height};
}

}  // namespace

bool AppModel::isPointerOverNotch() const
{
    if (!platform_.desktop) return false;
    const PointerScene scene = platform_.desktop->pointerScene();
    const auto& frames = scene.screenFrames;
    const auto holder = std::find_if(frames.begin(), frames.end(),
                                     [&scene](const QRectF& frame) { return frame.contains(scene.pointer); });
    const std::optional<QRectF> screen = holder != frames.end() ? std::optional(*holder) : scene.mainScreenFrame;
    if (!screen) return false;
    return notchArea(*screen, compactNotchWidth_, physicalNotchHeight_).contains(scene.pointer);
}

Spring AppModel::traySpring() const { return Springs::tray(settings_.animationSpeed()); }

void AppModel::openTrayFromHotKey()
{
    if (!settings_.shelfEnabled() || isScreenLocked_) return;
    if (presentation_ == IslandPresentation::expanded(IslandActivity::shelf)) {
        closeExpanded();
        return;
    }
    expandPinned(IslandActivity::shelf, true);
    emit trayOpenedByHotKey();
}

void AppModel::openTrayFromSwipe()
{
    if (!settings_.shelfEnabled() || isScreenLocked_) return;
    if (presentation_ == IslandPresentation::expanded(IslandActivity::shelf)) return;
    nextPresentationAnimation_ = traySpring();
    expandPinned(IslandActivity::shelf, true);
    qCInfo(lcTrackpad) << "control+swipe opened the tray";
}

void AppModel::registerDeferredSwipeDown(std::function<void()> onDouble)
{
    const auto event =
        doubleSwipeDetector_.registerSwipe(TrackpadSwipeDirection::down, scheduler_.clock().uptime(), true);
    if (event && event->kind == DoubleSwipeDetector::Event::Kind::doubleSwipe) {
        pendingSingleSwipeTask_.cancel();
        onDouble();
        return;
    }
    if (event) {
        openFromSwipe();
        return;
    }
    pendingSingleSwipeTask_ = scheduler_.after(kSingleSwipeConfirmDelay, [this] {
        if (doubleSwipeDetector_.confirmPending(scheduler_.clock().uptime())) openFromSwipe();
    });
}

void AppModel::registerCaptureWindowSwipeDown()
{
    registerDeferredSwipeDown([this] {
        if (isScreenLocked_) return;
        nextPresentationAnimation_ = traySpring();
        expandPinned(IslandActivity::shelf, true);
    });
}

void AppModel::registerCallChipSwipeDown()
{
    registerDeferredSwipeDown([this] {
        if (!canSwapCallChipForAmbient()) return;
        callChipDemoted_ = !callChipDemoted_;
        Haptics::tick();
        refreshCompactAccessory();
    });
}

void AppModel::openFromSwipe()
{
    // No gesture opens a locked island; the player opens by itself when the screen locks.
    if (isScreenLocked_) return;
    pendingSingleSwipeTask_.cancel();
    doubleSwipeDetector_.reset();

    if (presentation_.isExpanded()) {
        cycleExpandedActivity();
        return;
    }
    if (presentation_.isPeek()) {
        const IslandActivity peek = *presentation_.activity();
        if (peek == IslandActivity::notification) {
            openNotificationsActivity();
        } else if (peek == IslandActivity::airdrop) {
            openAirDropActivity();
        } else {
            openFromPeek(peek);
        }
        return;
    }
    if (compactAccessory_ == CompactAccessory::updateAvailable) {
        dismissUpdateChip();
        return;
    }
    if (const auto activity = activityBehind(compactAccessory_)) setSelectedActivity(*activity);
    setPinnedOpen(true);
    open();
}

void AppModel::closeFromSwipe()
{
    pendingSingleSwipeTask_.cancel();
    doubleSwipeDetector_.reset();
    Haptics::tick();
    closeExpanded();
}
