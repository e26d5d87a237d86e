#include "platform/PowerSource.h"
#include "platform/linux/UPowerSource.h"

#include "platform/UPowerProperties.h"
#include "platform/linux/DBusCalls.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPower, "com.ardwent.halvern.power")

namespace {

constexpr auto kService = "org.freedesktop.UPower";
constexpr auto kDaemonPath = "/org/freedesktop/UPower";
constexpr auto kDaemonInterface = "org.freedesktop.UPower";
constexpr auto kDisplayPath = "/org/freedesktop/UPower/devices/DisplayDevice";
constexpr auto kDeviceInterface = "org.freedesktop.UPower.Device";
constexpr auto kProperties = "org.freedesktop.DBus.Properties";

}  // namespace

std::unique_ptr<PowerSource> PowerSource::create() { return std::make_unique<UPowerSource>(); }

UPowerSource::UPowerSource(QObject* parent)
    : UPowerSource(QDBusConnection::systemBus(), parent)
{
}

UPowerSource::UPowerSource(const QDBusConnection& system, QObject* parent)
    : PowerSource(parent)
    , bus_(system)
{
    follow();
}

UPowerSource::~UPowerSource()
{
    if (!bus_.isConnected()) return;
    bus_.disconnect(kService, kDisplayPath, kProperties, "PropertiesChanged", this,
                    SLOT(displayPropertiesChanged(QDBusMessage)));
    bus_.disconnect(kService, kDaemonPath, kProperties, "PropertiesChanged", this,
                    SLOT(daemonPropertiesChanged(QDBusMessage)));
}

// Naming the service makes Qt deliver the signals of its owner only. The daemon's properties
// are read at once and whenever it (re)appears; without it the battery reads as absent.
void UPowerSource::follow()
{
    if (!bus_.isConnected()) {
        qCInfo(lcPower) << "no system bus: the battery reads as absent";
        return;
    }
    bus_.connect(kService, kDisplayPath, kProperties, "PropertiesChanged", this,
                 SLOT(displayPropertiesChanged(QDBusMessage)));
    bus_.connect(kService, kDaemonPath, kProperties, "PropertiesChanged", this,
                 SLOT(daemonPropertiesChanged(QDBusMessage)));
    ownerWatcher_ = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(ownerWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                display_.clear();
                daemon_.clear();
                update();
                if (newOwner.isEmpty()) return;
                fetch(kDisplayPath, kDeviceInterface);
                fetch(kDaemonPath, kDaemonInterface);
            });
    fetch(kDisplayPath, kDeviceInterface);
    fetch(kDaemonPath, kDaemonInterface);
}

void UPowerSource::fetch(const QString& path, const char* interface)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kProperties, "GetAll");
    call << QString::fromLatin1(interface);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, path] { fetched(watcher, path); });
}

void UPowerSource::fetched(QDBusPendingCallWatcher* call, const QString& path)
{
    call->deleteLater();
    const QDBusPendingReply<QVariantMap> reply = *call;
    QVariantMap& into = path == QLatin1String(kDisplayPath) ? display_ : daemon_;
    if (reply.isError()) {
        if (reply.error().type() != QDBusError::ServiceUnknown)
            qCInfo(lcPower) << "UPower did not give" << path << reply.error().message();
        into.clear();
    } else {
        into = reply.value();
    }
    update();
}

void UPowerSource::displayPropertiesChanged(const QDBusMessage& message)
{
    propertiesChanged(message, kDeviceInterface, display_, kDisplayPath);
}

void UPowerSource::daemonPropertiesChanged(const QDBusMessage& message)
{
    propertiesChanged(message, kDaemonInterface, daemon_, kDaemonPath);
}

void UPowerSource::propertiesChanged(const QDBusMessage& message, const char* interface, QVariantMap& into,
                                     const QString& path)
{
    const QVariantList args = message.arguments();
    if (message.signature() != QLatin1String("sa{sv}as") || args.at(0).toString() != QLatin1String(interface)) return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(args.at(1));
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it) into.insert(it.key(), it.value());
    // Properties announced without their values are read again; until then the state keeps
    // the old ones rather than passing through "no battery".
    if (!qdbus_cast<QStringList>(args.at(2)).isEmpty()) {
        fetch(path, interface);
        return;
    }
    update();
}

void UPowerSource::update()
{
    const State now = UPowerProperties::read(display_, daemon_);
    if (now == state_) return;
    state_ = now;
    emit changed(state_);
}
