#pragma once

#include <QColor>
#include <QDBusMessage>
#include <QObject>

#include <cstdint>
#include <optional>

// What the desktop session reports that the island reacts to: the screen locking and
// unlocking, the machine waking from sleep and the accent colour changing. Observation runs
// between startObserving() and stopObserving(); signals arrive on the GUI thread. This is the
// one reader of the desktop's accent colour: the island's theme and its repaint follow it.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void startObserving() = 0;
    virtual void stopObserving() = 0;
    // Reads the desktop's accent colour; the answer comes later as accentColorChanged.
    virtual void refreshAccent() = 0;

signals:
    void locked();
    void unlocked();
    void woke();
    // The desktop's accent colour, as read or changed; none when the desktop sets none.
    void accentColorChanged(const std::optional<QColor>& accent);
};

// The Linux session: the screen saver's ActiveChanged and logind's Lock, Unlock and
// PrepareForSleep signals, and the desktop portal's appearance settings.
class DBusSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    using SessionEvents::SessionEvents;
    ~DBusSessionEvents() override;
    void startObserving() override;
    void stopObserving() override;
    void refreshAccent() override;

private slots:
    void screenSaverActiveChanged(bool active);
    void sleepPrepared(bool sleeping);
    void portalSettingChanged(const QDBusMessage& message);

private:
    bool observing_ = false;
    // Bumped by every read and every pushed accent, so that a late answer to an older read
    // never overrides what the portal said since.
    std::uint64_t accentGeneration_ = 0;
};

// Tests and demos raise the events by emitting the signals directly.
class FakeSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    using SessionEvents::SessionEvents;
    void startObserving() override { observing = true; }
    void stopObserving() override { observing = false; }
    void refreshAccent() override { ++accentRefreshes; }
    bool observing = false;
    int accentRefreshes = 0;
};
