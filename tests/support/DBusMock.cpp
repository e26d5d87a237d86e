#include "support/DBusMock.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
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
        const bool missing =
            process.error() == QProcess::FailedToStart || output.contains(QLatin1String("No module named dbusmock"));
        return {QStringLiteral("python3-dbusmock did not start: ") + output, missing};
    }
    if (!up) return {QStringLiteral("the mock did not take the name ") + service};
    return {};
}

QList<QVariantList> mockMethodCalls(const QDBusConnection& bus, const QString& service, const QString& path,
                                    const QString& method)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Mock", "GetMethodCalls");
    ask.setArguments({method});
    const QDBusMessage reply = bus.call(ask);
    QList<QVariantList> calls;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a(tav)")) return calls;
    const QDBusArgument log = reply.arguments().constFirst().value<QDBusArgument>();
    log.beginArray();
    while (!log.atEnd()) {
        quint64 time = 0;
        QVariantList arguments;
        log.beginStructure();
        log >> time;
        log.beginArray();
        while (!log.atEnd()) {
            QDBusVariant argument;
            log >> argument;
            arguments.append(argument.variant());
        }
        log.endArray();
        log.endStructure();
        calls.append(arguments);
    }
    log.endArray();
    return calls;
}

bool stopDBusMock(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) return true;
    process.terminate();
    return process.waitForFinished(5000);
}
