#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QDBusMessage;
class QDBusServiceWatcher;

// One Bluetooth device as the Bluetooth daemon describes it.
struct BluetoothDevice {
    QString path;  // the daemon's object for it: who it is
    QString name;  // the name the user gave it, else the one it announces
    bool isConnected = false;
    std::optional<int> batteryPercent;  // as the device reports it, when it reports one

    friend bool operator==(const BluetoothDevice&, const BluetoothDevice&) = default;
};

// The properties of one BlueZ object, by interface.
using BlueZInterfaces = QMap<QString, QVariantMap>;

namespace BlueZObject {
// The device one BlueZ object describes, read without trusting it: none when the object has no
// org.bluez.Device1, or its Alias is no text or its Connected no boolean. A battery Percentage
// of any type but a byte is none.
std::optional<BluetoothDevice> read(const QString& path, const BlueZInterfaces& interfaces);
}  // namespace BlueZObject

// The machine's Bluetooth devices. While watched, `connectionChanged` reports each device that
// connects or disconnects; those already connected when watching starts are taken in silently.
// All on the GUI thread.
class BluetoothDevices : public QObject {
    Q_OBJECT
public:
    using DevicesRead = std::function<void(const QList<BluetoothDevice>&)>;

    using QObject::QObject;
    ~BluetoothDevices() override = default;

    virtual void watch() = 0;
    virtual void unwatch() = 0;
    // Reads every device afresh, watched or not; empty when none can be read. The answer may
    // come at once or on a later turn.
    virtual void readDevices(DevicesRead done) = 0;

    // BlueZ on the system bus.
    static std::unique_ptr<BluetoothDevices> create();

signals:
    void connectionChanged(const BluetoothDevice& device);
};

// BlueZ's object tree on `bus`: read whole when watching starts and whenever the daemon
// (re)appears, then followed through its InterfacesAdded, InterfacesRemoved and
// PropertiesChanged signals, taken only from the owner of org.bluez.
class BlueZDevices final : public BluetoothDevices {
    Q_OBJECT
public:
    explicit BlueZDevices(const QDBusConnection& bus, QObject* parent = nullptr);
    ~BlueZDevices() override;

    void watch() override;
    void unwatch() override;
    void readDevices(DevicesRead done) override;

    // Whether the daemon's devices are read and their changes followed.
    bool isFollowing() const { return baselined_; }

private slots:
    void interfacesAdded(const QDBusMessage& message);
    void interfacesRemoved(const QDBusMessage& message);
    void propertiesChanged(const QDBusMessage& message);

private:
    void connectSignals(bool on);
    void baseline();
    // Applies `change` to the object at `path` and reports the device's connection when it moved.
    void update(const QString& path, const std::function<void(BlueZInterfaces&)>& change);

    QDBusConnection bus_;
    QDBusServiceWatcher* ownerWatcher_ = nullptr;
    bool watching_ = false;
    bool baselined_ = false;  // signals before the first full read say nothing we could place
    quint64 generation_ = 0;  // a read answered after unwatch or a restart is dropped
    QHash<QString, BlueZInterfaces> objects_;
};

// No Bluetooth: nothing connects, nothing is read.
class UnavailableBluetoothDevices final : public BluetoothDevices {
public:
    using BluetoothDevices::BluetoothDevices;
    void watch() override {}
    void unwatch() override {}
    void readDevices(DevicesRead done) override { done({}); }
};

// Devices the test plays: `report` announces a change while watched; reads give `devices` at once.
class FakeBluetoothDevices final : public BluetoothDevices {
public:
    using BluetoothDevices::BluetoothDevices;
    void watch() override { watching = true; }
    void unwatch() override { watching = false; }
    void readDevices(DevicesRead done) override { done(devices); }
    void report(const BluetoothDevice& device)
    {
        if (watching) emit connectionChanged(device);
    }

    bool watching = false;
    QList<BluetoothDevice> devices;
};
