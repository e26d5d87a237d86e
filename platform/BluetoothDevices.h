#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One Bluetooth device as the Bluetooth daemon describes it.
struct BluetoothDevice {
    QString path;  // the daemon's object for it: who it is
    QString name;  // the name the user gave it, else the one it announces
    bool isConnected = false;
    std::optional<int> batteryPercent;            // as the device reports it, when it reports one
    std::optional<int> productID = std::nullopt;  // its maker's product identifier, when it gives one

    friend bool operator==(const BluetoothDevice&, const BluetoothDevice&) = default;
};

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

// No Bluetooth: nothing connects, nothing is read.
class UnavailableBluetoothDevices final : public BluetoothDevices {
public:
    using BluetoothDevices::BluetoothDevices;
    void watch() override {}
    void unwatch() override {}
    void readDevices(DevicesRead done) override { done({}); }
};
