#include "platform/linux/PortalSettings.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QObject>

#include <memory>

Q_LOGGING_CATEGORY(lcPortalSettings, "com.ardwent.halvern.portal")

namespace PortalSettings {
namespace {

using Done = std::function<void(std::optional<QVariant>)>;

void call(QDBusConnection bus, const QString& method, const QString& group, const QString& key, QObject* context,
          std::shared_ptr<Done> done)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message << group << key;
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(message), context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, context,
                     [bus, method, group, key, context, done](QDBusPendingCallWatcher* watcher) {
                         watcher->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *watcher;
                         if (!reply.isError()) {
                             (*done)(unwrapped(QVariant::fromValue(reply.value())));
                             return;
                         }
                         // Portals before version 2 of the settings interface only offer Read.
                         if (reply.error().type() == QDBusError::UnknownMethod && method != QLatin1String("Read")) {
                             call(bus, QStringLiteral("Read"), group, key, context, done);
                             return;
                         }
                         qCDebug(lcPortalSettings) << "no" << group << key << "setting:" << reply.error().name();
                         (*done)(std::nullopt);
                     });
}

}  // namespace

QVariant unwrapped(const QVariant& value)
{
    QVariant inner = value;
    while (inner.metaType() == QMetaType::fromType<QDBusVariant>()) inner = inner.value<QDBusVariant>().variant();
    return inner;
}

void read(const QDBusConnection& bus, const QString& group, const QString& key, QObject* context, Done done)
{
    if (!bus.isConnected()) {
        qCInfo(lcPortalSettings) << "no session bus: the desktop's" << group << key << "setting is not read";
        return;
    }
    call(bus, QStringLiteral("ReadOne"), group, key, context, std::make_shared<Done>(std::move(done)));
}

}  // namespace PortalSettings
