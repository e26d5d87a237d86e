#pragma once

#include "platform/AudioOutput.h"
#include "platform/PowerSource.h"

#include <QString>

#include <optional>

// The default output device as last sampled. The defaults are what a Mac without a readable
// output device reports.
struct AudioSnapshot {
    double level = 0.5;    // output volume, 0…1
    bool isMuted = false;  // the device is muted, or too quiet to hear
    QString deviceName = QStringLiteral("Audio Output");

    // The output as the sound server reports it; an absent output gives the defaults.
    static AudioSnapshot of(const AudioOutput::State& output);
    // A device name any local program may have chosen, made fit to show: plain text without
    // control or bidirectional formatting characters, trimmed, at most kMaxNameLength
    // characters; "Audio Output" when nothing is left.
    static QString displayName(const QString& name);
    static constexpr int kMaxNameLength = 120;

    bool operator==(const AudioSnapshot&) const = default;
};

// The internal battery and its power source. The defaults are what a machine without a
// battery reports.
struct BatterySnapshot {
    double level = 1.0;  // charge, 0…1
    bool isCharging = false;
    bool isPluggedIn = false;
    std::optional<double> timeRemaining;  // seconds to empty; 0 while still being estimated

    // The battery peek's subtitle: "87% · charging", "50% · 1h 15m remaining",
    // "20% · 25m remaining" or "42% remaining".
    QString statusText() const;

    // The power source's state; no battery gives the defaults.
    static BatterySnapshot of(const PowerSource::State& power);

    bool operator==(const BatterySnapshot&) const = default;
};

// One change the telemetry noticed. Only the payload of the event's kind is meaningful.
struct SystemTelemetryEvent {
    enum class Kind { audio, brightness, power, locked, unlocked };

    Kind kind = Kind::locked;
    AudioSnapshot audio;      // kind audio
    double brightness = 0;    // kind brightness, 0…1
    BatterySnapshot battery;  // kind power

    static SystemTelemetryEvent ofAudio(AudioSnapshot audio) { return {Kind::audio, std::move(audio), 0, {}}; }
    static SystemTelemetryEvent ofBrightness(double level) { return {Kind::brightness, {}, level, {}}; }
    static SystemTelemetryEvent ofPower(BatterySnapshot battery) { return {Kind::power, {}, 0, std::move(battery)}; }
    static SystemTelemetryEvent ofLocked() { return {Kind::locked, {}, 0, {}}; }
    static SystemTelemetryEvent ofUnlocked() { return {Kind::unlocked, {}, 0, {}}; }

    bool operator==(const SystemTelemetryEvent&) const = default;
};
