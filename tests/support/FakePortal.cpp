#include "support/FakePortal.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>

#include <utility>

namespace {
constexpr auto kServiceConnection = "fake-portal";
constexpr auto kPortalPath = "/org/freedesktop/portal/desktop";
}  // namespace

QVariant portalRgb(double red, double green, double blue)
{
    QDBusArgument argument;
    argument.beginStructure();
    argument << red << green << blue;
    argument.endStructure();
    return QVariant::fromValue(argument);
}

QDBusVariant FakePortal::ReadOne(const QString& group, const QString& key)
{
    if (readOneMissing) {
        sendErrorReply(QDBusError::UnknownMethod, "no ReadOne here");
        return {};
    }
    if (holdAnswers) {
        setDelayedReply(true);
        const QDBusVariant value = answer(group, key);
        held_.append({connection(), message().createReply(QVariant::fromValue(value))});
        return {};
    }
    return answer(group, key);
}

void FakePortal::releaseAnswers()
{
    for (HeldAnswer& held : std::exchange(held_, {})) held.connection.send(held.reply);
}

QDBusVariant FakePortal::Read(const QString& group, const QString& key)
{
    return QDBusVariant(QVariant::fromValue(answer(group, key)));
}

QDBusVariant FakePortal::answer(const QString& group, const QString& key)
{
    ++reads;
    if (group == "org.gnome.desktop.interface" && key == "enable-animations" && animations)
        return QDBusVariant(*animations);
    if (group != "org.freedesktop.appearance" || key != "accent-color" || !accent) {
        sendErrorReply("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
        return {};
    }
    return QDBusVariant(portalRgb((*accent)[0], (*accent)[1], (*accent)[2]));
}

PortalOnPrivateBus::PortalOnPrivateBus()
{
    if (!bus_.isRunning()) {
        skipReason_ = bus_.error();
        return;
    }
    service_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus_.address(), kServiceConnection));
    if (!service_->registerService("org.freedesktop.portal.Desktop") ||
        !service_->registerObject(kPortalPath, &portal, QDBusConnection::ExportAllSlots)) {
        skipReason_ = "cannot serve the fake portal: " + service_->lastError().message();
    }
}

PortalOnPrivateBus::~PortalOnPrivateBus()
{
    if (!service_) return;
    service_->unregisterObject(kPortalPath);
    service_->unregisterService("org.freedesktop.portal.Desktop");
    service_.reset();
    QDBusConnection::disconnectFromBus(kServiceConnection);
}

bool PortalOnPrivateBus::emitSettingChanged(const QString& key, const QVariant& value)
{
    return emitSettingChanged("org.freedesktop.appearance", key, value);
}

bool PortalOnPrivateBus::emitSettingChanged(const QString& group, const QString& key, const QVariant& value)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPortalPath, "org.freedesktop.portal.Settings", "SettingChanged");
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    return service_ && service_->send(signal);
}
