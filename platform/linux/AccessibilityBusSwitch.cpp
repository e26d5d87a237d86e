#include "platform/linux/AccessibilityBusSwitch.h"

#include "platform/linux/DBusCalls.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAccessibilityBus, "com.ardwent.halvern.a11ybus")

namespace {

constexpr auto kProperties = "org.freedesktop.DBus.Properties";
constexpr auto kIsEnabled = "IsEnabled";

}  // namespace

AccessibilityBusSwitch::AccessibilityBusSwitch(const QDBusConnection& session, QObject* parent)
    : QObject(parent)
    , bus_(session)
{
    if (!bus_.isConnected()) {
        qCInfo(lcAccessibilityBus) << "no session bus: the accessibility bus reads as off";
        return;
    }
    // Naming the service, never an empty one, makes Qt deliver the signals of its owner only.
    bus_.connect(kService, kPath, kProperties, "PropertiesChanged", this, SLOT(propertiesChanged(QDBusMessage)));
    ownerWatcher_ = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(ownerWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                ++generation_;
                setEnabled(false);
                if (!newOwner.isEmpty()) fetch();
            });
    fetch();
}

AccessibilityBusSwitch::~AccessibilityBusSwitch()
{
    if (!bus_.isConnected()) return;
    bus_.disconnect(kService, kPath, kProperties, "PropertiesChanged", this, SLOT(propertiesChanged(QDBusMessage)));
}

bool AccessibilityBusSwitch::enable()
{
    if (!bus_.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kProperties, "Set");
    call << QString::fromLatin1(kInterface) << QString::fromLatin1(kIsEnabled)
         << QVariant::fromValue(QDBusVariant(true));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher] {
        watcher->deleteLater();
        if (watcher->isError())
            qCInfo(lcAccessibilityBus) << "the accessibility bus was not turned on:" << watcher->error().message();
    });
    return true;
}

void AccessibilityBusSwitch::fetch()
{
    const int generation = generation_;
    // Reading the switch does not start the accessibility bus: one not running is off.
    dbus::callWithoutStarting(
        bus_, this, dbus::propertyGet(kService, kPath, kInterface, kIsEnabled),
        [this, generation](const QDBusMessage& reply) {
            if (generation != generation_) return;
            if (reply.type() == QDBusMessage::ErrorMessage) {
                if (!dbus::isNotRunning(reply))
                    qCInfo(lcAccessibilityBus)
                        << "the accessibility bus's state was not given:" << reply.errorMessage();
                return;
            }
            if (const auto on = dbus::typed<bool>(dbus::propertyValue(reply).value_or(QVariant()))) setEnabled(*on);
        });
}

void AccessibilityBusSwitch::propertiesChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (message.signature() != QLatin1String("sa{sv}as") || args.at(0).toString() != QLatin1String(kInterface)) return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(args.at(1));
    const auto value = changed.constFind(QLatin1String(kIsEnabled));
    if (value != changed.constEnd()) {
        if (const auto on = dbus::typed<bool>(*value)) setEnabled(*on);
        return;
    }
    // Announced without its value: read it again.
    if (qdbus_cast<QStringList>(args.at(2)).contains(QLatin1String(kIsEnabled))) fetch();
}

void AccessibilityBusSwitch::setEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    emit enabledChanged(enabled_);
}
