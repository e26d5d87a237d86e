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
    enum class Home {
        inherited,  // services the bus starts on demand get this process's home
        temporary,  // they get the bus's temporary home (HOME and the XDG folders)
    };

    explicit PrivateSessionBus(Home home = Home::inherited);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool isRunning() const { return error_.isEmpty(); }
    // Why the bus did not start; empty when it runs.
    QString error() const { return error_; }
    QString address() const { return address_; }
    // The temporary home of what the bus starts: its HOME, with data/, config/, cache/ and
    // runtime/ as the XDG folders.
    QString homePath() const { return home_.path(); }

    // Starts a keyring daemon serving the Secret Service on this bus, with a new login
    // keyring that is already unlocked, its files in a temporary home. Returns the failure's
    // message, or nothing once the service answers on the bus.
    [[nodiscard]] std::optional<QString> startSecretService();

    // Starts the desktop's calendar and address book servers (evolution-source-registry, then
    // evolution-calendar-factory and evolution-addressbook-factory, kept running), their
    // files in the temporary home. Returns the failure's message (the servers are not
    // installed, or did not come up), or nothing once all three answer on the bus. Give the
    // bus a temporary home: what they start on demand must not reach the user's own files.
    [[nodiscard]] std::optional<QString> startEvolutionDataServer();

    // Whether `service` has an owner on the bus within `timeoutMs`.
    bool waitForServiceOnBus(const QString& service, int timeoutMs) const;

private:
    // This process's environment with the bus and the temporary home.
    QProcessEnvironment homeEnvironment() const;

    QTemporaryDir home_;
    QProcess bus_;
    QProcess keyring_;
    QProcess sourceRegistry_;
    QProcess calendarFactory_;
    QProcess addressBookFactory_;
    QString address_;
    QString error_;
    std::optional<QByteArray> previousAddress_;
};

// The private bus this process's own session connection (QDBusConnection::sessionBus()) talks
// to, started at first use and kept until the process ends. Qt keeps that connection for the
// process's life and must not be asked to drop it, so every test of a program that goes through
// it shares this one bus; fakes serve on it from named connections of their own.
PrivateSessionBus& processSessionBus();
