#include "support/DBusMock.h"

#include <QDBusConnectionInterface>
#include <QProcessEnvironment>
#include <QTest>

DBusMockStart startDBusMock(QProcess& process, const QString& busAddress, const QString& service,
                            const QStringList& arguments, const QDBusConnection& watch)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", busAddress);
    process.setProcessEnvironment(environment);
    process.start("/usr/bin/python3", QStringList{"-m", "dbusmock"} + arguments);
    const bool up = QTest::qWaitFor(
        [&] {
            return process.state() == QProcess::NotRunning || watch.interface()->isServiceRegistered(service).value();
        },
        10000);
    if (process.state() == QProcess::NotRunning) {
        const QString output = QString::fromLocal8Bit(process.readAllStandardError());
        // Only an absent python3 or dbusmock module skips; a mock that fails in any other way is an error.
        const bool missing = process.error() == QProcess::FailedToStart ||
                             output.contains(QLatin1String("No module named dbusmock"));
        return {QStringLiteral("python3-dbusmock did not start: ") + output, missing};
    }
    if (!up) return {QStringLiteral("the mock did not take the name ") + service};
    return {};
}

bool stopDBusMock(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) return true;
    process.terminate();
    return process.waitForFinished(5000);
}
