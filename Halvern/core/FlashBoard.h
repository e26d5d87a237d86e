#pragma once

#include "core/CompactAccessory.h"
#include "foundation/Scheduler.h"
#include "tray/TrayItem.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class AppSettings;

// The short messages the resting island shows as its compact accessory: Caps Lock, Do Not
// Disturb, a tray capture and an offered update, plus the tray's quick-reveal window that
// follows a capture. A flash lives a fixed time from when the resting island first shows
// it; one that waits too long behind something more important is dropped unseen.
class FlashBoard final : public QObject {
    Q_OBJECT
public:
    FlashBoard(AppSettings& settings, Scheduler& scheduler, QObject* parent = nullptr);

    // Each returns whether the flash was raised; Caps Lock and Focus only while their setting is on.
    bool raiseCapsLock(bool on);
    bool raiseDND(bool on);
    void raiseTrayCapture(const TrayItem& item);
    void raiseUpdate(const QString& version);

    std::optional<bool> capsLock() const { return caps_.value; }
    std::optional<bool> dnd() const { return dnd_.value; }
    const std::optional<TrayItem>& trayItem() const { return tray_.value; }
    std::optional<QString> update() const { return update_.value; }

    // The flash the accessory shows when nothing above the flashes claims it.
    std::optional<CompactAccessory> accessory() const;

    // Starts the lifetime of the flash the resting island now shows (`none` while it is not resting).
    void noteShown(CompactAccessory shown);
    // The tray lost items: a flash or a quick-reveal window of a removed item ends.
    void keepOnlyTrayItems(const QList<TrayItem>& items);
    // The update flash ends without being counted as seen.
    void dismissUpdate();

    // The quick reveal: a swipe soon after a capture opens the tray.
    bool isInCaptureWindow() const;
    std::optional<QUuid> captureWindowItemID() const { return captureWindowItemID_; }

signals:
    // Any flash came or went.
    void changed();
    // An update flash that was on screen ended: the chip has been seen.
    void updateSeen();

private:
    template <typename T>
    struct Flash {
        std::optional<T> value;
        std::optional<double> createdAt;  // continuous clock
        bool shown = false;
        TaskHandle task;
    };

    template <typename T>
    void raise(Flash<T>& flash, T value);
    template <typename T>
    void manage(Flash<T>& flash, bool visible, double visibleTime, std::function<void()> dismiss);
    template <typename T>
    void clear(Flash<T>& flash);
    void endUpdate();

    AppSettings& settings_;
    Scheduler& scheduler_;
    Flash<bool> caps_;
    Flash<bool> dnd_;
    Flash<TrayItem> tray_;
    Flash<QString> update_;
    std::optional<double> captureWindowUntil_;  // continuous clock
    std::optional<QUuid> captureWindowItemID_;
};
