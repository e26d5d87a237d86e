#pragma once

#include "sensing/DeviceConnectionSnapshot.h"

#include <QObject>

#include <functional>

class Scheduler;

// Reports external keyboards, mice, game pads and joysticks as they are attached and
// removed, ignoring built-in and virtual devices and staying silent about those present at
// start. The device backend is not built yet: a running monitor reports nothing.
class HIDDeviceMonitor final : public QObject {
    Q_OBJECT

public:
    using EventHandler = std::function<void(const DeviceConnectionSnapshot&)>;

    HIDDeviceMonitor(Scheduler& scheduler, EventHandler onEvent, QObject* parent = nullptr);

    // Where attachments and removals are reported; given at creation.
    const EventHandler onEvent;

    // Nothing while running.
    void start();
    void stop();
    bool isRunning() const { return running_; }

private:
    Scheduler& scheduler_;  // times the silent baseline after start
    bool running_ = false;
};
