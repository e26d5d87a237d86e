// Flashes: short messages the resting island shows as its compact accessory.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"
#include "sensing/SoundEffects.h"
#include "foundation/Haptics.h"
#include "updates/UpdateService.h"

namespace {
// A flash that has not been seen within this time is dropped.
constexpr double kFlashPendingCap = 8.0;
constexpr double kCapsVisibleTime = 1.6;
constexpr double kDNDVisibleTime = 3.0;
constexpr double kTrayVisibleTime = 2.2;
constexpr double kUpdateVisibleTime = 6.0;
}  // namespace

template <typename T>
void AppModel::raiseFlash(FlashState<T>& flash, T value)
{
    flash.value = std::move(value);
    flash.createdAt = scheduler_.now();
    flash.shown = false;
    flash.task.cancel();
    emit flashesChanged();
}

void AppModel::flashCapsLock(bool on)
{
    if (!settings_.capsLockEnabled()) return;
    raiseFlash(capsFlash_, on);
    Haptics::tap();
    refreshCompactAccessory();
}

void AppModel::flashDND(bool on)
{
    if (!settings_.focusConfirmEnabled()) return;
    raiseFlash(dndFlash_, on);
    Haptics::tap();
    refreshCompactAccessory();
}

void AppModel::flashTrayCapture(const TrayItem& item)
{
    raiseFlash(trayFlash_, item);
    if (settings_.captureSoundEnabled()) playCue(SoundEffects::Cue::trayCapture);
    if (settings_.trayQuickRevealEnabled()) {
        captureWindowUntil_ = scheduler_.now() + settings_.trayQuickRevealSeconds();
        captureWindowItemID_ = item.id;
    }
    Haptics::tap();
    refreshCompactAccessory();
}

void AppModel::flashUpdate(const QString& version)
{
    raiseFlash(updateFlash_, version);
    refreshCompactAccessory();
}

bool AppModel::isInCaptureWindow() const
{
    return settings_.trayQuickRevealEnabled() && captureWindowUntil_ && scheduler_.now() < *captureWindowUntil_;
}

void AppModel::manageFlashLifetimes(CompactAccessory shown)
{
    manageFlash(capsFlash_, shown == CompactAccessory::capsLock, kCapsVisibleTime, [this] { clearFlash(capsFlash_); });
    manageFlash(dndFlash_, shown == CompactAccessory::dnd, kDNDVisibleTime, [this] { clearFlash(dndFlash_); });
    manageFlash(trayFlash_, shown == CompactAccessory::tray, kTrayVisibleTime, [this] { clearFlash(trayFlash_); });
    manageFlash(updateFlash_, shown == CompactAccessory::updateAvailable, kUpdateVisibleTime, [this] {
        if (updateFlash_.shown) updates_->markChipShown();
        clearFlash(updateFlash_);
    });
}

template <typename T>
void AppModel::manageFlash(FlashState<T>& flash, bool visible, double visibleTime, std::function<void()> dismiss)
{
    if (!flash.createdAt) return;
    if (scheduler_.now() - *flash.createdAt > kFlashPendingCap) {
        // Waited too long behind something more important: drop it, seen or not.
        scheduler_.later([self = QPointer<AppModel>(this), dismiss] {
            if (self) dismiss();
        });
        return;
    }
    if (visible && !flash.shown) {
        flash.shown = true;
        flash.task = scheduler_.after(visibleTime, std::move(dismiss));
    }
}

template <typename T>
void AppModel::clearFlash(FlashState<T>& flash)
{
    flash.value.reset();
    flash.createdAt.reset();
    emit flashesChanged();
    refreshCompactAccessory();
}
