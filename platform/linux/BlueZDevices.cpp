#include "platform/BluetoothDevices.h"
#include "platform/linux/BlueZDevices.h"

#include "platform/linux/DBusCalls.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcBluetooth, "com.ardwent.halvern.bluetooth")

namespace {

constexpr auto kService = "org.bluez";
constexpr auto kObjectManager = "org.freedesktop.DBus.ObjectManager";
constexpr auto kProperties = "org.freedesktop.DBus.Properties";

using dbus::ManagedObjects;

// Asks BlueZ for its whole object tree; `done` gets none when it does not answer as it should.
void readManagedObjects(QDBusConnection bus, QObject* context, std::function<void(std::optional<ManagedObjects>)> done)
{
    // BlueZ is followed while it runs; asking is no reason to start it.
    dbus::callWithoutStarting(bus, context,
                              QDBusMessage::createMethodCall(kService, "/", kObjectManager, "GetManagedObjects"),
                              [done = std::move(done)](const QDBusMessage& reply) {
                                  if (reply.type() == QDBusMessage::ErrorMessage && !dbus::isNotRunning(reply))
                                      qCInfo(lcBluetooth) << "BlueZ did not list its devices:" << reply.errorMessage();
                                  done(dbus::managedObjects(reply));
                              });
}

}  // namespace

std::unique_ptr<BluetoothDevices> BluetoothDevices::create()
{
    return std::make_unique<BlueZDevices>(QDBusConnection::systemBus());
}

BlueZDevices::BlueZDevices(const QDBusConnection& bus, QObject* parent)
    : BluetoothDevices(parent)
    , bus_(bus)
{
}

BlueZDevices::~BlueZDevices() { unwatch(); }

void BlueZDevices::watch()
{
    if (watching_) return;
    if (!bus_.isConnected()) {
        qCInfo(lcBluetooth) << "no system bus: Bluetooth devices are not followed";
        return;
    }
    watching_ = true;
    connectSignals(true);
    ownerWatcher_ = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(ownerWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // A restarted daemon is read afresh as at start: what it finds connected is
                // no news. Without one there is nothing to follow.
                ++generation_;
                objects_.clear();
                baselined_ = false;
                if (!newOwner.isEmpty()) baseline();
            });
    baseline();
}

void BlueZDevices::unwatch()
{
    if (!watching_) return;
    watching_ = false;
    connectSignals(false);
    delete ownerWatcher_;
    ownerWatcher_ = nullptr;
    ++generation_;
    objects_.clear();
    baselined_ = false;
}

// Naming the service makes Qt deliver the signals of its current owner only; the properties of
// every object below it come through one connection without a path.
void BlueZDevices::connectSignals(bool on)
{
    using Member = bool (QDBusConnection::*)(const QString&, const QString&, const QString&, const QString&, QObject*,
                                             const char*);
    const Member member = on ? Member(&QDBusConnection::connect) : Member(&QDBusConnection::disconnect);
    (bus_.*member)(kService, "/", kObjectManager, "InterfacesAdded", this, SLOT(interfacesAdded(QDBusMessage)));
    (bus_.*member)(kService, "/", kObjectManager, "InterfacesRemoved", this, SLOT(interfacesRemoved(QDBusMessage)));
    (bus_.*member)(kService, QString(), kProperties, "PropertiesChanged", this, SLOT(propertiesChanged(QDBusMessage)));
}

void BlueZDevices::baseline()
{
    const quint64 generation = ++generation_;
    readManagedObjects(bus_, this, [this, generation](std::optional<ManagedObjects> objects) {
        if (generation != generation_) return;
        objects_ = objects.value_or(ManagedObjects{});
        baselined_ = true;
    });
}

void BlueZDevices::readDevices(DevicesRead done)
{
    if (!bus_.isConnected()) {
        done({});
        return;
    }
    readManagedObjects(bus_, this, [done = std::move(done)](std::optional<ManagedObjects> objects) {
        QList<BluetoothDevice> devices;
        if (objects) {
            for (auto it = objects->constBegin(); it != objects->constEnd(); ++it) {
                if (std::optional<BluetoothDevice> device = BlueZObject::read(it.key(), it.value()))
                    devices.append(*device);
            }
        }
        done(devices);
    });
}

void BlueZDevices::interfacesAdded(const QDBusMessage& message)
{
    if (!baselined_ || message.signature() != QLatin1String("oa{sa{sv}}")) return;
    const QString path = message.arguments().at(0).value<QDBusObjectPath>().path();
    const auto added = qdbus_cast<BlueZInterfaces>(message.arguments().at(1));
    update(path, [&](BlueZInterfaces& object) {
        for (auto it = added.constBegin(); it != added.constEnd(); ++it) object.insert(it.key(), it.value());
    });
}

void BlueZDevices::interfacesRemoved(const QDBusMessage& message)
{
    if (!baselined_ || message.signature() != QLatin1String("oas")) return;
    const QString path = message.arguments().at(0).value<QDBusObjectPath>().path();
    if (!objects_.contains(path)) return;
    const auto removed = qdbus_cast<QStringList>(message.arguments().at(1));
    update(path, [&](BlueZInterfaces& object) {
        for (const QString& interface : removed) object.remove(interface);
    });
}

void BlueZDevices::propertiesChanged(const QDBusMessage& message)
{
    if (!baselined_ || message.signature() != QLatin1String("sa{sv}as")) return;
    const QString interface = message.arguments().at(0).toString();
    if (interface != QLatin1String(BlueZObject::kDevice) && interface != QLatin1String(BlueZObject::kBattery)) return;
    // Only objects the daemon listed or announced; a change alone names no device.
    const QString path = message.path();
    if (!objects_.contains(path)) return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(message.arguments().at(1));
    // Properties announced without their values keep the ones we hold: BlueZ sends its
    // Alias, Connected and Percentage with their values. A value whose type differs from the
    // one held is no news of that property.
    update(path, [&](BlueZInterfaces& object) {
        QVariantMap& properties = object[interface];
        for (auto it = changed.constBegin(); it != changed.constEnd(); ++it) {
            const auto held = properties.constFind(it.key());
            if (held != properties.constEnd() && held->metaType() != it->metaType()) continue;
            properties.insert(it.key(), it.value());
        }
    });
}

void BlueZDevices::update(const QString& path, const std::function<void(BlueZInterfaces&)>& change)
{
    BlueZInterfaces& object = objects_[path];
    const std::optional<BluetoothDevice> before = BlueZObject::read(path, object);
    change(object);
    const std::optional<BluetoothDevice> after = BlueZObject::read(path, object);
    if (object.isEmpty()) objects_.remove(path);

    const bool wasConnected = before && before->isConnected;
    const bool isConnected = after && after->isConnected;
    if (wasConnected == isConnected) return;
    BluetoothDevice device = isConnected ? *after : *before;
    device.isConnected = isConnected;
    emit connectionChanged(device);
}
