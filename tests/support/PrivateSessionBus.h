#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A D-Bus session bus of the test's own, for tests that talk to real services. Starting it
// points this process's DBUS_SESSION_BUS_ADDRESS at it, so create it before anything in the
// process connects to the session bus (connections are cached); destroying it stops what it
// started and restores the variable. Clients should let go of the bus before that.
class PrivateSessionBus final {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool isRunning() const { return error_.isEmpty(); }
    // Why the bus did not start; empty when it runs.
    QString error() const { return error_; }
    QString address() const { return address_; }

    // Starts a keyring daemon serving the Secret Service on this bus, with a new login
    // keyring that is already unlocked, its files in a temporary home. Returns the failure's
    // message, or nothing once the service answers on the bus.
    [[nodiscard]] std::optional<QString> startSecretService();

private:
    bool waitForServiceOnBus(const QString& service, int timeoutMs) const;

    QTemporaryDir home_;
    QProcess bus_;
    QProcess keyring_;
    QString address_;
    QString error_;
    std::optional<QByteArray> previousAddress_;
};
