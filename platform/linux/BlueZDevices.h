#pragma once

#include "platform/BlueZObject.h"
#include "platform/BluetoothDevices.h"

#include <QDBusConnection>
#include <QHash>

class QDBusMessage;
class QDBusServiceWatcher;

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
