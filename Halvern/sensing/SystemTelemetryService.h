#pragma once

#include "foundation/Scheduler.h"
#include "sensing/SystemTelemetryEvent.h"

#include <QObject>

#include <functional>

class AudioOutput;
class Backlight;
class PowerSource;

// Watches the output volume and mute, the display brightness and the battery, publishes the
// latest samples and reports changes through `onEvent`. It samples when one of its sources
// announces a change (never by polling) and once at start; it reports nothing from its first
// sample, nothing in the silent period after each start() (it samples once when that ends),
// audio when the level moved by kAudioStep from the previous sample or the mute flipped,
// brightness when it moved by kBrightnessStep from the last value announced, and power only
// when the plug or the charging flips. The screen lock comes from SessionEvents, not from here.
class SystemTelemetryService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(AudioSnapshot audio READ audio NOTIFY audioChanged)
    Q_PROPERTY(double brightness READ brightness NOTIFY brightnessChanged)
    Q_PROPERTY(BatterySnapshot battery READ battery NOTIFY batteryChanged)

public:
    using EventHandler = std::function<void(const SystemTelemetryEvent&)>;

    // The desktop layers it reads; they outlive the service.
    struct Sources {
        AudioOutput& audio;
        Backlight& backlight;
        PowerSource& power;
    };

    static constexpr double kSilentPeriod = 2.5;  // seconds after start() without reports
    static constexpr double kAudioStep = 0.008;
    static constexpr double kBrightnessStep = 0.05;

    SystemTelemetryService(Scheduler& scheduler, Sources sources, EventHandler onEvent, QObject* parent = nullptr);

    // Where changes are reported; given at creation.
    const EventHandler onEvent;

    // Samples everything once and follows the sources; on a running service it only begins
    // the silent period again.
    void start();
    // Stops following; the samples and the baselines stay for a later start().
    void stop();
    bool isRunning() const { return running_; }

    AudioSnapshot audio() const { return audio_; }
    double brightness() const { return brightness_; }
    BatterySnapshot battery() const { return battery_; }

    // Publish a value directly, without a report: for previews and tests.
    void setAudio(const AudioSnapshot& audio);
    void setBrightness(double brightness);
    void setBattery(const BatterySnapshot& battery);

signals:
    void audioChanged(const AudioSnapshot& audio);
    void brightnessChanged(double brightness);
    void batteryChanged(const BatterySnapshot& battery);

private:
    void sampleFastValues();
    void samplePower();
    bool mayReport(bool hasBaseline) const { return hasBaseline && !silent_; }
    void report(const SystemTelemetryEvent& event);

    Scheduler& scheduler_;
    Sources sources_;
    bool running_ = false;
    bool silent_ = false;
    TaskHandle silenceEnd_;  // the only timer: the end of the silent period
    bool hasInitialRead_ = false;
    bool hasPowerBaseline_ = false;
    double lastAnnouncedBrightness_ = 0;
    AudioSnapshot audio_;
    double brightness_ = 0.5;
    BatterySnapshot battery_;
};
