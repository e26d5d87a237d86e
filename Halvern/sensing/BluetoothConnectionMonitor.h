#pragma once

#include "sensing/DeviceConnectionSnapshot.h"

#include <QObject>

#include <functional>

class Scheduler;

// Reports recognised Bluetooth accessories (earbuds, headphones, mice, keyboards, game
// controllers) as they connect and disconnect. Devices already connected at start are not
// announced. The Bluetooth backend is not built yet: a running monitor reports nothing.
class BluetoothConnectionMonitor final : public QObject {
    Q_OBJECT

public:
    using EventHandler = std::function<void(const DeviceConnectionSnapshot&)>;

    BluetoothConnectionMonitor(Scheduler& scheduler, EventHandler onEvent, QObject* parent = nullptr);

    // Where connections and disconnections are reported; given at creation.
    const EventHandler onEvent;

    // Nothing while running or starting.
    void start();
    void stop();
    bool isRunning() const { return running_; }

private:
    Scheduler& scheduler_;  // hands the off-thread warm-up back to the main thread
    bool running_ = false;
};
