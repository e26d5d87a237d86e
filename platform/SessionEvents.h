#pragma once

#include <QDBusMessage>
#include <QObject>

// What the desktop session reports that the island reacts to: the screen locking and
// unlocking, the machine waking from sleep and the accent colour changing. Observation runs
// between startObserving() and stopObserving(); signals arrive on the GUI thread.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void startObserving() = 0;
    virtual void stopObserving() = 0;

signals:
    void locked();
    void unlocked();
    void woke();
    void accentColorChanged();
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

private slots:
    void screenSaverActiveChanged(bool active);
    void sleepPrepared(bool sleeping);
    void portalSettingChanged(const QDBusMessage& message);

private:
    bool observing_ = false;
};

// Tests and demos raise the events by emitting the signals directly.
class FakeSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    using SessionEvents::SessionEvents;
    void startObserving() override { observing = true; }
    void stopObserving() override { observing = false; }
    bool observing = false;
};
