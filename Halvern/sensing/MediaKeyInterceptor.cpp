#include "sensing/MediaKeyInterceptor.h"
#include "foundation/Publish.h"

#include "platform/AudioOutput.h"
#include "platform/Backlight.h"
#include "platform/SessionEvents.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kStep = 1.0f / 16;
constexpr float kFineStep = 1.0f / 64;  // with Shift and Alt held
// Levels closer than this are the same level.
constexpr double kSameLevel = 0.0001;

// The level one step away from `current`, within 0…1; whether it could not move.
struct Step {
    float level;
    bool atLimit;
};
Step stepFrom(float current, float step)
{
    const float next = std::clamp(current + step, 0.0f, 1.0f);
    return {next, std::abs(next - current) < kSameLevel};
}

}  // namespace

MediaKeyInterceptor::MediaKeyInterceptor(Scheduler& scheduler, QObject* parent)
    : MediaKeyInterceptor(scheduler, Devices{}, parent)
{
}

MediaKeyInterceptor::MediaKeyInterceptor(Scheduler& scheduler, Devices devices, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , devices_(devices)
    , trusted_(devices.keys && devices.keys->isAvailable())
{
    const auto regrabWhileOn = [this] {
        if (enabled_) updateGrabs();
    };
    if (devices_.keys) {
        connect(devices_.keys, &MediaKeyGrab::pressed, this, &MediaKeyInterceptor::handlePress);
        connect(devices_.keys, &MediaKeyGrab::mappingChanged, this, regrabWhileOn);
    }
    if (devices_.session) connect(devices_.session, &SessionEvents::woke, this, regrabWhileOn);
    if (devices_.audio) {
        connect(devices_.audio, &AudioOutput::changed, this, [this, regrabWhileOn](const AudioOutput::State& state) {
            if (state.available) {
                settle(pendingVolume_, state.volume);
            } else {
                pendingVolume_.reset();
            }
            regrabWhileOn();
        });
    }
    if (devices_.backlight) {
        connect(devices_.backlight, &Backlight::brightnessChanged, this,
                [this, regrabWhileOn](std::optional<double> brightness) {
                    if (brightness) {
                        settle(pendingBrightness_, *brightness);
                    } else {
                        pendingBrightness_.reset();
                    }
                    regrabWhileOn();
                });
    }
}

MediaKeyInterceptor::~MediaKeyInterceptor() = default;

void MediaKeyInterceptor::setEnabled(bool on)
{
    if (on == enabled_ && !on) return;
    if (on != enabled_) {
        enabled_ = on;
        emit isEnabledChanged(enabled_);
    }
    updateGrabs();
}

void MediaKeyInterceptor::setAccessibilityTrusted(bool trusted)
{
    publish(this, trusted_, trusted, &MediaKeyInterceptor::isAccessibilityTrustedChanged);
}

MediaKeys MediaKeyInterceptor::wantedKeys() const
{
    MediaKeys keys;
    if (!enabled_) return keys;
    if (devices_.audio && devices_.audio->state().available) {
        keys |= MediaKey::raiseVolume | MediaKey::lowerVolume | MediaKey::mute;
    }
    if (devices_.backlight && devices_.backlight->canSetBrightness() && devices_.backlight->brightness()) {
        keys |= MediaKey::brightnessUp | MediaKey::brightnessDown;
    }
    return keys;
}

void MediaKeyInterceptor::updateGrabs()
{
    if (!devices_.keys) return;
    const MediaKeys wanted = wantedKeys();
    if (devices_.keys->grab(wanted) == wanted) {
        retry_.cancel();
    } else if (!retry_.isActive()) {
        retry_ = scheduler_.every(kRetryInterval, [this] { updateGrabs(); });
    }
}

void MediaKeyInterceptor::handlePress(MediaKey key, Qt::KeyboardModifiers modifiers)
{
    const bool fine = modifiers.testFlag(Qt::ShiftModifier) && modifiers.testFlag(Qt::AltModifier);
    const float step = fine ? kFineStep : kStep;
    switch (key) {
    case MediaKey::raiseVolume: changeVolume(step); break;
    case MediaKey::lowerVolume: changeVolume(-step); break;
    case MediaKey::mute: toggleMute(); break;
    case MediaKey::brightnessUp: changeBrightness(step); break;
    case MediaKey::brightnessDown: changeBrightness(-step); break;
    }
}

// A volume key always unmutes, the lowering one too.
void MediaKeyInterceptor::changeVolume(float step)
{
    AudioOutput* audio = devices_.audio;
    const AudioOutput::State state = audio ? audio->state() : AudioOutput::State{};
    if (!state.available) return;
    if (state.muted) audio->setMuted(false);
    const auto current = static_cast<float>(std::clamp(baseLevel(pendingVolume_, state.volume), 0.0, 1.0));
    Step next = stepFrom(current, step);
    // A boosted output reads as 1.0: raising it would write 1.0 and so lower it. It stays.
    if (step > 0 && !pendingVolume_ && state.volume > 1.0) next = {current, true};
    if (!next.atLimit) {
        if (!audio->setVolume(next.level)) return;  // the output went away meanwhile: nothing to show
        pendingVolume_ = PendingLevel{pendingVolume_ ? pendingVolume_->from : state.volume, next.level};
    }
    emit levelChanged(MediaKeyHUDKind::volume, next.level, next.atLimit);
}

void MediaKeyInterceptor::changeBrightness(float step)
{
    Backlight* backlight = devices_.backlight;
    const std::optional<double> brightness = backlight ? backlight->brightness() : std::nullopt;
    if (!brightness || !backlight->canSetBrightness()) return;
    const auto current = static_cast<float>(std::clamp(baseLevel(pendingBrightness_, *brightness), 0.0, 1.0));
    const Step next = stepFrom(current, step);
    if (!next.atLimit) {
        backlight->setBrightness(next.level);
        pendingBrightness_ = PendingLevel{pendingBrightness_ ? pendingBrightness_->from : *brightness, next.level};
    }
    emit levelChanged(MediaKeyHUDKind::brightness, next.level, next.atLimit);
}

// The flip shows through the telemetry's report of the output, not here.
void MediaKeyInterceptor::toggleMute()
{
    if (!devices_.audio) return;
    const AudioOutput::State state = devices_.audio->state();
    if (state.available) devices_.audio->setMuted(!state.muted);
}

double MediaKeyInterceptor::baseLevel(const std::optional<PendingLevel>& pending, double reported)
{
    return pending ? pending->to : reported;
}

void MediaKeyInterceptor::settle(std::optional<PendingLevel>& pending, double reported)
{
    if (!pending) return;
    // Levels between the one it was asked from and the one asked for are earlier steps on
    // their way; anything else was set by another program.
    const bool arrived = std::abs(reported - pending->to) < kSameLevel;
    const bool onTheWay = reported > std::min(pending->from, pending->to) - kSameLevel &&
                          reported < std::max(pending->from, pending->to) + kSameLevel;
    if (arrived || !onTheWay) pending.reset();
}
