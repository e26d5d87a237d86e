#include "platform/DesktopAccent.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QObject>

#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcAccent, "com.ardwent.halvern.theme")

namespace DesktopAccent {
namespace {

constexpr auto kPortalService = "org.freedesktop.portal.Desktop";
constexpr auto kPortalPath = "/org/freedesktop/portal/desktop";
constexpr auto kPortalSettings = "org.freedesktop.portal.Settings";

using Done = std::function<void(std::optional<QColor>)>;

bool isUnitComponent(double value) { return std::isfinite(value) && value >= 0 && value <= 1; }

void call(QDBusConnection bus, const QString& method, QObject* context, std::shared_ptr<Done> done)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, method);
    message << QString::fromLatin1(group) << QString::fromLatin1(key);
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(message), context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, context,
                     [bus, method, context, done](QDBusPendingCallWatcher* watcher) {
                         watcher->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *watcher;
                         if (!reply.isError()) {
                             (*done)(fromPortalValue(QVariant::fromValue(reply.value())));
                             return;
                         }
                         // Portals before version 2 of the settings interface only offer Read.
                         if (reply.error().type() == QDBusError::UnknownMethod && method != QLatin1String("Read")) {
                             call(bus, QStringLiteral("Read"), context, done);
                             return;
                         }
                         qCDebug(lcAccent) << "no desktop accent:" << reply.error().name();
                         (*done)(std::nullopt);
                     });
}

}  // namespace

std::optional<QColor> fromComponents(double red, double green, double blue)
{
    if (!isUnitComponent(red) || !isUnitComponent(green) || !isUnitComponent(blue)) return std::nullopt;
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

std::optional<QColor> fromPortalValue(const QVariant& value)
{
    QVariant inner = value;
    while (inner.metaType() == QMetaType::fromType<QDBusVariant>()) inner = inner.value<QDBusVariant>().variant();
    if (inner.metaType() != QMetaType::fromType<QDBusArgument>()) return std::nullopt;
    const QDBusArgument argument = inner.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(ddd)")) return std::nullopt;
    double red = -1, green = -1, blue = -1;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    return fromComponents(red, green, blue);
}

void read(const QDBusConnection& bus, QObject* context, Done done)
{
    if (!bus.isConnected()) {
        qCInfo(lcAccent) << "no session bus: the desktop's accent is not read";
        return;
    }
    call(bus, QStringLiteral("ReadOne"), context, std::make_shared<Done>(std::move(done)));
}

}  // namespace DesktopAccent
