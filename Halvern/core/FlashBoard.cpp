#include "core/FlashBoard.h"

#include "foundation/AppSettings.h"

#include <algorithm>

namespace {
// A flash that has not been seen within this time is dropped.
constexpr double kPendingCap = 8.0;
constexpr double kCapsVisibleTime = 1.6;
constexpr double kDNDVisibleTime = 3.0;
constexpr double kTrayVisibleTime = 2.2;
constexpr double kUpdateVisibleTime = 6.0;
}  // namespace

FlashBoard::FlashBoard(AppSettings& settings, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , scheduler_(scheduler)
{
}

template <typename T>
void FlashBoard::raise(Flash<T>& flash, T value)
{
    flash.value = std::move(value);
    flash.createdAt = scheduler_.now();
    flash.shown = false;
    flash.task.cancel();
    emit changed();
}

bool FlashBoard::raiseCapsLock(bool on)
{
    if (!settings_.capsLockEnabled()) return false;
    raise(caps_, on);
    return true;
}

bool FlashBoard::raiseDND(bool on)
{
    if (!settings_.focusConfirmEnabled()) return false;
    raise(dnd_, on);
    return true;
}

void FlashBoard::raiseTrayCapture(const TrayItem& item)
{
    if (settings_.trayQuickRevealEnabled()) {
        captureWindowUntil_ = scheduler_.now() + settings_.trayQuickRevealSeconds();
        captureWindowItemID_ = item.id;
    }
    raise(tray_, item);
}

void FlashBoard::raiseUpdate(const QString& version) { raise(update_, version); }

std::optional<CompactAccessory> FlashBoard::accessory() const
{
    if (tray_.value) return CompactAccessory::tray;
    if (caps_.value) return CompactAccessory::capsLock;
    if (dnd_.value) return CompactAccessory::dnd;
    if (update_.value) return CompactAccessory::updateAvailable;
    return std::nullopt;
}

bool FlashBoard::isInCaptureWindow() const
{
    return settings_.trayQuickRevealEnabled() && captureWindowUntil_ && scheduler_.now() < *captureWindowUntil_;
}

void FlashBoard::noteShown(CompactAccessory shown)
{
    manage(caps_, shown == CompactAccessory::capsLock, kCapsVisibleTime, [this] { clear(caps_); });
    manage(dnd_, shown == CompactAccessory::dnd, kDNDVisibleTime, [this] { clear(dnd_); });
    manage(tray_, shown == CompactAccessory::tray, kTrayVisibleTime, [this] { clear(tray_); });
    manage(update_, shown == CompactAccessory::updateAvailable, kUpdateVisibleTime, [this] { endUpdate(); });
}

template <typename T>
void FlashBoard::manage(Flash<T>& flash, bool visible, double visibleTime, std::function<void()> dismiss)
{
    if (!flash.createdAt) return;
    if (scheduler_.now() - *flash.createdAt > kPendingCap) {
        // Waited too long behind something more important: drop it, seen or not. On the next
        // turn, since this runs while the accessory is being chosen; kept, so that raising the
        // flash again cancels the drop.
        flash.task = scheduler_.after(0, std::move(dismiss));
        return;
    }
    if (visible && !flash.shown) {
        flash.shown = true;
        flash.task = scheduler_.after(visibleTime, std::move(dismiss));
    }
}

template <typename T>
void FlashBoard::clear(Flash<T>& flash)
{
    if (!flash.createdAt && !flash.value) return;
    flash.task.cancel();
    flash.value.reset();
    flash.createdAt.reset();
    flash.shown = false;
    emit changed();
}

void FlashBoard::endUpdate()
{
    const bool seen = update_.shown;
    clear(update_);
    if (seen) emit updateSeen();
}

void FlashBoard::dismissUpdate() { clear(update_); }

void FlashBoard::keepOnlyTrayItems(const QList<TrayItem>& items)
{
    const auto holds = [&items](const QUuid& id) {
        return std::any_of(items.begin(), items.end(), [&id](const TrayItem& item) { return item.id == id; });
    };
    if (captureWindowItemID_ && !holds(*captureWindowItemID_)) {
        captureWindowUntil_.reset();
        captureWindowItemID_.reset();
    }
    if (tray_.value && !holds(tray_.value->id)) clear(tray_);
}
