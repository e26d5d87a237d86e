// System, device and media-key events become peeks; the screen lock pins the player.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"

#include "media/MediaRemoteService.h"
#include "media/WeatherService.h"
#include "sensing/BluetoothBatteryReader.h"
#include "sensing/DeviceConnectionSnapshot.h"
#include "sensing/MediaKeyInterceptor.h"
#include "sensing/SoundEffects.h"
#include "sensing/SystemTelemetryService.h"

#include <algorithm>

using island::IslandActivity;
using island::IslandPresentation;

namespace {

constexpr double kMutedLevel = 0.0001;
constexpr double kShieldMargin = 0.5;
constexpr double kFirstBatteryFetchDelay = 1.0;
constexpr double kBatteryRetryDelay = 2.5;

const char* volumeSymbol(bool muted) { return muted ? "speaker.slash.fill" : "speaker.wave.2.fill"; }

}  // namespace

void AppModel::playCue(SoundEffects::Cue cue)
{
    if (settings_.soundEffectsEnabled() && platform_.sounds) platform_.sounds->play(cue);
}

void AppModel::handleMediaKeyChange(MediaKeyHUDKind kind, double value, bool atLimit)
{
    if (kind == MediaKeyHUDKind::brightness) {
        if (!settings_.displayEnabled()) return;
        presentTransient({.kind = IslandActivity::brightness,
                          .title = "Display",
                          .subtitle = "Brightness",
                          .value = value,
                          .symbol = "sun.max.fill",
                          .atLimit = atLimit,
                          .duration = settings_.displayDuration()});
        return;
    }
    if (!settings_.audioEnabled()) return;
    const bool muted = value <= kMutedLevel;
    if (!muted) playCue(SoundEffects::Cue::volume);
    presentTransient({.kind = IslandActivity::volume,
                      .title = muted ? "Muted" : "Sound",
                      .subtitle = services_.systemTelemetry().audio().deviceName,
                      .value = value,
                      .symbol = volumeSymbol(muted),
                      .atLimit = atLimit,
                      .duration = settings_.soundDuration()});
}

void AppModel::handleSystemEvent(const SystemTelemetryEvent& event)
{
    switch (event.kind) {
    case SystemTelemetryEvent::Kind::audio: {
        if (!settings_.audioEnabled() || scheduler_.now() < deviceConnectionShieldUntil_) return;
        const AudioSnapshot& audio = event.audio;
        presentTransient({.kind = IslandActivity::volume,
                          .title = audio.isMuted ? "Muted" : "Sound",
                          .subtitle = audio.deviceName,
                          // A muted output plays nothing at any level: the bar shows unlit.
                          .value = audio.isMuted ? 0.0 : audio.level,
                          .symbol = volumeSymbol(audio.isMuted),
                          .duration = settings_.soundDuration()});
        return;
    }
    case SystemTelemetryEvent::Kind::brightness:
        if (!settings_.displayEnabled()) return;
        presentTransient({.kind = IslandActivity::brightness,
                          .title = "Display",
                          .subtitle = "Brightness",
                          .value = event.brightness,
                          .symbol = "sun.max.fill",
                          .duration = settings_.displayDuration()});
        return;
    case SystemTelemetryEvent::Kind::power: {
        if (!settings_.batteryEnabled()) return;
        const BatterySnapshot& battery = event.battery;
        presentTransient({.kind = IslandActivity::battery,
                          .title = battery.isCharging ? "Power connected" : "On battery",
                          .subtitle = battery.statusText(),
                          .value = battery.level,
                          .symbol = battery.isCharging ? "bolt.fill" : "battery.75percent",
                          .duration = settings_.batteryDuration()});
        return;
    }
    case SystemTelemetryEvent::Kind::locked:
    case SystemTelemetryEvent::Kind::unlocked:
        // The lock state comes from the session's own lock signals.
        return;
    }
}

void AppModel::handleMediaChange(const MediaChange& change)
{
    if (!settings_.mediaEnabled()) return;
    const MediaState& state = change.state;
    if (!change.trackChanged || !state.isPlaying()) return;
    presentTransient({.kind = IslandActivity::media,
                      .title = state.title.isEmpty() ? QStringLiteral("Now Playing") : state.title,
                      .subtitle = state.artist,
                      .value = playedFraction(state),
                      .symbol = "play.fill",
                      .duration = settings_.activityDuration()});
}

double AppModel::playedFraction(const MediaState& state) const
{
    if (state.duration <= 0) return 0;
    return std::clamp(state.currentElapsed(scheduler_.clock().wallNow()) / state.duration, 0.0, 1.0);
}

void AppModel::handleDeviceConnection(const DeviceConnectionSnapshot& device)
{
    if (!settings_.connectivityEnabled()) return;
    if (device.isConnected) {
        deviceConnectionShieldUntil_ = scheduler_.now() + settings_.connectivityDuration() + kShieldMargin;
        playCue(SoundEffects::Cue::deviceConnect);
    }
    setConnectedDeviceBattery(std::nullopt);
    batteryFetchTask_.cancel();
    ++batteryFetchGeneration_;
    if (device.isConnected) {
        batteryFetchTask_ =
            scheduler_.after(kFirstBatteryFetchDelay, [this, name = device.name] { fetchDeviceBattery(name, true); });
    }
    presentTransient({.kind = IslandActivity::connectivity,
                      .title = device.name,
                      .subtitle = device.isConnected ? "Connected" : "Disconnected",
                      .symbol = device.symbol,
                      .force = true,
                      .duration = settings_.connectivityDuration(),
                      .deviceConnected = device.isConnected});
}

void AppModel::fetchDeviceBattery(const QString& deviceName, bool retryIfMissing)
{
    if (!platform_.batteryReader) return;
    const std::uint64_t generation = batteryFetchGeneration_;
    platform_.batteryReader->fetch(deviceName, [self = QPointer<AppModel>(this), generation, deviceName,
                                                retryIfMissing](std::optional<DeviceBatteryDetails> details) {
        // A later device event cancels this fetch; its late answer is not wanted.
        if (!self || self->batteryFetchGeneration_ != generation) return;
        if (details) self->setConnectedDeviceBattery(details);
        // A device that names its product before its battery is asked again for the charge.
        if ((!details || !details->ringFraction()) && retryIfMissing) {
            self->batteryFetchTask_ = self->scheduler_.after(
                kBatteryRetryDelay, [self, deviceName] { self->fetchDeviceBattery(deviceName, false); });
        }
    });
}

void AppModel::setConnectedDeviceBattery(std::optional<DeviceBatteryDetails> details)
{
    connectedDeviceBattery_ = std::move(details);
    emit connectedDeviceBatteryChanged();
}

void AppModel::setScreenLocked(bool locked)
{
    if (locked == isScreenLocked_) return;
    isScreenLocked_ = locked && settings_.lockScreenEnabled();
    emit isScreenLockedChanged(isScreenLocked_);

    if (isScreenLocked_) {
        if (settings_.lockScreenWeatherEnabled()) services_.weather().refreshSoon();
        if (isMediaPlaying()) {
            setPinnedOpen(true);
            setSelectedActivity(IslandActivity::media);
            setPresentation(IslandPresentation::expanded(IslandActivity::media));
        } else {
            closeExpanded();
        }
    } else {
        closeExpanded();
    }
    refreshCompactAccessory();
}

void AppModel::noteScreenLock(bool locked)
{
    systemScreenLocked_ = locked;
    if (!locked) greetings_.greetAfterUnlock();
}
