#pragma once

#include <QDBusConnection>
#include <QColor>
#include <QDBusMessage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QDBusPendingCallWatcher;

#include <cstdint>
#include <optional>

// What the desktop session reports that the island reacts to: the screen locking and
// unlocking, the machine waking from sleep, the accent colour changing and the desktop asking
// for less motion. Observation runs between startObserving() and stopObserving(); signals
// arrive on the GUI thread. This is the one reader of the desktop's accent colour and motion
// setting: the island's theme, its repaint and its animations follow them.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void startObserving() = 0;
    virtual void stopObserving() = 0;
    // Reads the desktop's accent colour; the answer comes later as accentColorChanged.
    virtual void refreshAccent() = 0;
    // Reads whether the desktop asks for less motion; the answer comes as reduceMotionChanged.
    virtual void refreshMotion() = 0;

signals:
    void locked();
    void unlocked();
    void woke();
    // The desktop's accent colour, as read or changed; none when the desktop sets none.
    void accentColorChanged(const std::optional<QColor>& accent);
    // Whether the desktop asks for less motion, as read or changed.
    void reduceMotionChanged(bool reduce);
};

// The Linux session: the screen saver's ActiveChanged and logind's Lock, Unlock and
// PrepareForSleep signals, and the desktop portal's appearance settings. Lock and Unlock are
// taken only from logind itself and only for this process's own session, whose object logind
// names in answer to an asynchronous question when observation starts (by XDG_SESSION_ID,
// else by this process); until the answer comes they are not followed.
class DBusSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    // On the session bus and the system bus.
    explicit DBusSessionEvents(QObject* parent = nullptr);
    // With logind's signals from `system` instead of the system bus (a private bus in tests).
    explicit DBusSessionEvents(const QDBusConnection& system, QObject* parent = nullptr);
    ~DBusSessionEvents() override;
    void startObserving() override;
    void stopObserving() override;
    void refreshAccent() override;
    void refreshMotion() override;

    // The logind object of this session whose Lock and Unlock are followed; empty until logind
    // has named it, and while not observing.
    QString followedSession() const { return sessionPath_; }

private slots:
    void screenSaverActiveChanged(bool active);
    void sleepPrepared(bool sleeping);
    void portalSettingChanged(const QDBusMessage& message);

private:
    enum class SessionLookup { byID, byProcess };
    QDBusConnection systemBus() const;
    void findSession(SessionLookup lookup);
    void sessionFound(QDBusPendingCallWatcher* call, SessionLookup lookup);

    std::optional<QDBusConnection> system_;
    bool observing_ = false;
    QPointer<QDBusPendingCallWatcher> pendingLookup_;
    QString sessionPath_;
    // Bumped by every read and every pushed value, so that a late answer to an older read
    // never overrides what the portal said since.
    std::uint64_t accentGeneration_ = 0;
    std::uint64_t motionGeneration_ = 0;
};

// Tests and demos raise the events by emitting the signals directly.
class FakeSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    using SessionEvents::SessionEvents;
    void startObserving() override { observing = true; }
    void stopObserving() override { observing = false; }
    void refreshAccent() override { ++accentRefreshes; }
    void refreshMotion() override { ++motionRefreshes; }
    bool observing = false;
    int accentRefreshes = 0;
    int motionRefreshes = 0;
};
