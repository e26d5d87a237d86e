#pragma once

#include "sensing/DeviceConnectionSnapshot.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <optional>

class BluetoothDevices;
struct BluetoothDevice;

// Reports recognised Bluetooth accessories (earbuds, headphones, mice, keyboards, game
// controllers) as they connect and disconnect. Devices already connected at start are not
// announced; devices it does not recognise never are.
class BluetoothConnectionMonitor final : public QObject {
    Q_OBJECT

public:
    using EventHandler = std::function<void(const DeviceConnectionSnapshot&)>;

    // `devices` outlives the monitor; none given, nothing is ever reported.
    BluetoothConnectionMonitor(BluetoothDevices* devices, EventHandler onEvent, QObject* parent = nullptr);
    ~BluetoothConnectionMonitor() override;

    // Where connections and disconnections are reported; given at creation.
    const EventHandler onEvent;

    // Nothing while running.
    void start();
    void stop();
    bool isRunning() const { return running_; }

    // The name shown for a device: its name trimmed, or "Bluetooth device" when that is empty.
    static QString displayName(const QString& name);
    // The symbol drawn for a device of that display name; none for a device not recognised.
    static std::optional<QString> symbol(const QString& displayName);
    // What a change of `device` reports; none for a device not recognised.
    static std::optional<DeviceConnectionSnapshot> snapshot(const BluetoothDevice& device);

private:
    BluetoothDevices* devices_;
    QMetaObject::Connection changes_;
    bool running_ = false;
};
