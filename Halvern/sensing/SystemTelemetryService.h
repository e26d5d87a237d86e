#pragma once

#include "sensing/SystemTelemetryEvent.h"

#include <QObject>

#include <functional>

class Scheduler;

// Watches the output volume and mute, the display brightness, the battery and the screen
// lock, publishes the latest samples and reports changes through `onEvent`. The sampling
// backend is not built yet: the service publishes its initial values until a backend (or a
// test) publishes new ones through the setters.
class SystemTelemetryService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(AudioSnapshot audio READ audio NOTIFY audioChanged)
    Q_PROPERTY(double brightness READ brightness NOTIFY brightnessChanged)
    Q_PROPERTY(BatterySnapshot battery READ battery NOTIFY batteryChanged)

public:
    using EventHandler = std::function<void(const SystemTelemetryEvent&)>;

    SystemTelemetryService(Scheduler& scheduler, EventHandler onEvent, QObject* parent = nullptr);

    // Where changes are reported; given at creation.
    const EventHandler onEvent;

    void start();
    void stop();
    bool isRunning() const { return running_; }

    AudioSnapshot audio() const { return audio_; }
    double brightness() const { return brightness_; }
    BatterySnapshot battery() const { return battery_; }

    void setAudio(const AudioSnapshot& audio);
    void setBrightness(double brightness);
    void setBattery(const BatterySnapshot& battery);

signals:
    void audioChanged(const AudioSnapshot& audio);
    void brightnessChanged(double brightness);
    void batteryChanged(const BatterySnapshot& battery);

private:
    Scheduler& scheduler_;  // for the sampling timers of the backend
    bool running_ = false;
    AudioSnapshot audio_;
    double brightness_ = 0.5;
    BatterySnapshot battery_;
};
