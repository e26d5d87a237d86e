#pragma once

#include "platform/SessionEvents.h"

#include <QDBusConnection>
#include <QDBusMessage>

class QDBusPendingCallWatcher;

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
