#include "sensing/SystemTelemetryService.h"

#include "foundation/Publish.h"
#include "platform/AudioOutput.h"
#include "platform/Backlight.h"
#include "platform/PowerSource.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcTelemetry, "com.ardwent.halvern.telemetry")

namespace {

// Levels arrive as fractions of integers (sysfs steps, volume steps); a move of exactly one
// threshold must count even when the subtraction lands a hair below it.
constexpr double kTolerance = 1e-9;

bool movedBy(double from, double to, double step) { return std::abs(to - from) >= step - kTolerance; }

long percent(double level) { return std::lround(level * 100); }

}  // namespace

SystemTelemetryService::SystemTelemetryService(Scheduler& scheduler, Sources sources, EventHandler onEvent,
                                               QObject* parent)
    : QObject(parent)
    , onEvent(std::move(onEvent))
    , scheduler_(scheduler)
    , sources_(sources)
{
    // One sample per announced change, while running.
    connect(&sources_.audio, &AudioOutput::changed, this, [this] {
        if (running_) sampleFastValues();
    });
    connect(&sources_.backlight, &Backlight::brightnessChanged, this, [this] {
        if (running_) sampleFastValues();
    });
    connect(&sources_.power, &PowerSource::changed, this, [this] {
        if (running_) samplePower();
    });
}

void SystemTelemetryService::start()
{
    silent_ = true;
    silenceEnd_ = scheduler_.after(kSilentPeriod, [this] {
        silent_ = false;
        sampleFastValues();
        samplePower();
    });
    if (running_) return;
    running_ = true;
    sampleFastValues();
    samplePower();
}

void SystemTelemetryService::stop()
{
    running_ = false;
    silenceEnd_.cancel();
}

void SystemTelemetryService::sampleFastValues()
{
    const AudioSnapshot audio = AudioSnapshot::of(sources_.audio.state());
    // Without a readable backlight the brightness stays where it was and reports nothing.
    const double brightness = sources_.backlight.brightness().value_or(brightness_);
    if (mayReport(hasInitialRead_)) {
        if (movedBy(audio_.level, audio.level, kAudioStep) || audio.isMuted != audio_.isMuted)
            report(SystemTelemetryEvent::ofAudio(audio));
        if (movedBy(lastAnnouncedBrightness_, brightness, kBrightnessStep)) {
            lastAnnouncedBrightness_ = brightness;
            report(SystemTelemetryEvent::ofBrightness(brightness));
        }
    }
    setAudio(audio);
    if (!hasInitialRead_) lastAnnouncedBrightness_ = brightness;
    setBrightness(brightness);
    hasInitialRead_ = true;
}

void SystemTelemetryService::samplePower()
{
    const BatterySnapshot battery = BatterySnapshot::of(sources_.power.state());
    if (mayReport(hasPowerBaseline_) &&
        (battery.isPluggedIn != battery_.isPluggedIn || battery.isCharging != battery_.isCharging))
        report(SystemTelemetryEvent::ofPower(battery));
    setBattery(battery);
    hasPowerBaseline_ = true;
}

// One log line per report: its kind and its level in whole percent.
void SystemTelemetryService::report(const SystemTelemetryEvent& event)
{
    QString line;
    switch (event.kind) {
    case SystemTelemetryEvent::Kind::audio:
        // In one pass: a name holding "%2" stays as it is.
        line = QStringLiteral("audio %1 %2%").arg(event.audio.deviceName, QString::number(percent(event.audio.level)));
        if (event.audio.isMuted) line += QStringLiteral(" muted");
        break;
    case SystemTelemetryEvent::Kind::brightness:
        line = QStringLiteral("brightness %1%").arg(percent(event.brightness));
        break;
    case SystemTelemetryEvent::Kind::power:
        line = QStringLiteral("power %1% %2")
                   .arg(percent(event.battery.level))
                   .arg(event.battery.isCharging    ? "charging"
                        : event.battery.isPluggedIn ? "plugged in"
                                                    : "on battery");
        break;
    case SystemTelemetryEvent::Kind::locked:
    case SystemTelemetryEvent::Kind::unlocked: break;
    }
    if (!line.isEmpty()) qCInfo(lcTelemetry).noquote() << line;
    onEvent(event);
}

void SystemTelemetryService::setAudio(const AudioSnapshot& audio)
{
    publish(this, audio_, audio, &SystemTelemetryService::audioChanged);
}

void SystemTelemetryService::setBrightness(double brightness)
{
    publish(this, brightness_, brightness, &SystemTelemetryService::brightnessChanged);
}

void SystemTelemetryService::setBattery(const BatterySnapshot& battery)
{
    publish(this, battery_, battery, &SystemTelemetryService::batteryChanged);
}
