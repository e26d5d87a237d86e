#include "platform/linux/DBusCalls.h"

#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace dbus {

QDBusMessage propertyGet(const QString& service, const QString& path, const QString& interface, const QString& property)
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), "Get");
    get << interface << property;
    return get;
}

std::optional<QVariant> propertyValue(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
    const std::optional<QDBusVariant> value = typed<QDBusVariant>(reply.arguments().constFirst());
    if (!value) return std::nullopt;
    return value->variant();
}

bool isNotRunning(const QDBusMessage& reply)
{
    return reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

void callWithoutStarting(QDBusConnection bus, QObject* context, QDBusMessage call,
                         std::function<void(const QDBusMessage&)> done, int timeoutMs)
{
    call.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->reply());
    });
}

}  // namespace dbus
