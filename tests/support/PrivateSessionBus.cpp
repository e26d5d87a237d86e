#include "PrivateSessionBus.h"

#include "ChildProcesses.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QTimer>

namespace {

const char* const addressVariable = "DBUS_SESSION_BUS_ADDRESS";
const int startTimeoutMs = 10000;

// Reads the first line a starting program prints, or nothing when it ends or stays silent.
std::optional<QByteArray> firstLine(QProcess& process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(startTimeoutMs)) return std::nullopt;
    }
    return process.readLine().trimmed();
}

}  // namespace

PrivateSessionBus::PrivateSessionBus(Home home)
{
    if (!home_.isValid()) {
        error_ = QStringLiteral("no temporary folder: %1").arg(home_.errorString());
        return;
    }
    if (home == Home::temporary) {
        QProcessEnvironment environment = homeEnvironment();
        environment.remove(addressVariable);
        bus_.setProcessEnvironment(environment);
        endWithThisProcess(bus_);
    }
    bus_.start(QStringLiteral("dbus-daemon"), {"--session", "--print-address", "--nofork"});
    const std::optional<QByteArray> address = bus_.waitForStarted(startTimeoutMs) ? firstLine(bus_) : std::nullopt;
    if (!address || address->isEmpty()) {
        error_ = QStringLiteral("dbus-daemon did not start: %1 %2")
                     .arg(bus_.errorString(), QString::fromLocal8Bit(bus_.readAllStandardError()));
        stopChild(bus_);
        return;
    }
    address_ = QString::fromUtf8(*address);
    if (qEnvironmentVariableIsSet(addressVariable)) previousAddress_ = qgetenv(addressVariable);
    qputenv(addressVariable, *address);
}

PrivateSessionBus::~PrivateSessionBus()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("lumeva-private-bus"));
    stopChild(addressBookFactory_);
    stopChild(calendarFactory_);
    stopChild(sourceRegistry_);
    stopChild(keyring_);
    stopChild(bus_);
    if (!isRunning()) return;
    if (previousAddress_) {
        qputenv(addressVariable, *previousAddress_);
    } else {
        qunsetenv(addressVariable);
    }
}

QProcessEnvironment PrivateSessionBus::homeEnvironment() const
{
    const QDir home(home_.path());
    for (const char* folder : {"data", "config", "cache", "runtime"}) home.mkpath(folder);
    QFile::setPermissions(home.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(addressVariable, address_);
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    return environment;
}

std::optional<QString> PrivateSessionBus::startEvolutionDataServer()
{
    if (!isRunning()) return error_;
    const QString libexec = QStringLiteral("/usr/libexec/");
    const struct {
        QProcess& process;
        const char* program;
        const char* service;
        QStringList arguments;
    } servers[] = {
        // The registry first: the factories look it up, and started together the bus would
        // start a second one for them.
        {sourceRegistry_, "evolution-source-registry", "org.gnome.evolution.dataserver.Sources5", {}},
        // Kept running: a factory that exits is started again by the bus.
        {calendarFactory_,
         "evolution-calendar-factory",
         "org.gnome.evolution.dataserver.Calendar8",
         {"--keep-running"}},
        {addressBookFactory_,
         "evolution-addressbook-factory",
         "org.gnome.evolution.dataserver.AddressBook10",
         {"--keep-running"}},
    };
    for (const auto& server : servers) {
        const QString program = libexec + QLatin1String(server.program);
        if (!QFileInfo(program).isExecutable()) return program + QStringLiteral(" is not installed");
        server.process.setProcessEnvironment(homeEnvironment());
        endWithThisProcess(server.process);
        server.process.start(program, server.arguments);
        if (!server.process.waitForStarted(startTimeoutMs))
            return program + QStringLiteral(" did not start: ") + server.process.errorString();
        if (!waitForServiceOnBus(QLatin1String(server.service), startTimeoutMs))
            return program + QStringLiteral(" did not answer on the bus: ") +
                   QString::fromLocal8Bit(server.process.readAllStandardError());
    }
    return std::nullopt;
}

std::optional<QString> PrivateSessionBus::startSecretService()
{
    if (!isRunning()) return error_;
    const QDir home(home_.path());
    keyring_.setProcessEnvironment(homeEnvironment());
    keyring_.start(QStringLiteral("gnome-keyring-daemon"), {"--foreground", "--unlock", "--components=secrets",
                                                            "--control-directory=" + home.filePath("runtime/keyring")});
    if (!keyring_.waitForStarted(startTimeoutMs))
        return "gnome-keyring-daemon did not start: " + keyring_.errorString();
    // --unlock reads the password of the new login keyring up to the end of its input.
    keyring_.write("private-bus-password");
    keyring_.closeWriteChannel();
    // It prints its environment once it is set up.
    if (!firstLine(keyring_)) {
        return "gnome-keyring-daemon did not come up: " + QString::fromLocal8Bit(keyring_.readAllStandardError());
    }
    if (!waitForServiceOnBus(QStringLiteral("org.freedesktop.secrets"), startTimeoutMs)) {
        return QStringLiteral("gnome-keyring-daemon did not offer the Secret Service on the bus");
    }
    return std::nullopt;
}

bool PrivateSessionBus::waitForServiceOnBus(const QString& service, int timeoutMs) const
{
    QDBusConnection bus = QDBusConnection::connectToBus(address_, QStringLiteral("lumeva-private-bus"));
    if (!bus.isConnected()) return false;
    QDBusServiceWatcher watcher(service, bus, QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!bus.interface()->isServiceRegistered(service)) loop.exec();
    return bus.interface()->isServiceRegistered(service);
}

PrivateSessionBus& processSessionBus()
{
    static PrivateSessionBus bus;
    return bus;
}
