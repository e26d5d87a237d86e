#pragma once

#include "foundation/Scheduler.h"
#include "platform/MediaKeyGrab.h"

#include <QObject>

#include <functional>
#include <optional>

class AudioOutput;
class Backlight;
class SessionEvents;

// Which display a handled media key drives.
enum class MediaKeyHUDKind { volume, brightness };

// Takes the volume, mute and brightness keys away from the desktop so that the island can
// show its own display, performs them itself, and tells the new level through
// `levelChanged`. Only keys it can serve are taken: the volume and mute keys while there is a
// sound output, the brightness keys while the backlight can be set; the others stay with the
// desktop. A key another program holds is waited for: asked for again every 1.5 s while on,
// and at once when the keyboard's mapping changes or the machine wakes.
class MediaKeyInterceptor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(bool isAccessibilityTrusted READ isAccessibilityTrusted NOTIFY isAccessibilityTrustedChanged)

public:
    // What the keys act on and how they are taken; any may be missing (its keys are not taken).
    struct Devices {
        AudioOutput* audio = nullptr;
        Backlight* backlight = nullptr;
        MediaKeyGrab* keys = nullptr;
        SessionEvents* session = nullptr;  // for wakes
    };

    // Seconds between two requests for keys another program holds.
    static constexpr double kRetryInterval = 1.5;

    // Without devices: takes no key.
    explicit MediaKeyInterceptor(Scheduler& scheduler, QObject* parent = nullptr);
    MediaKeyInterceptor(Scheduler& scheduler, Devices devices, QObject* parent = nullptr);
    ~MediaKeyInterceptor() override;

    // Switching on takes the keys it can serve; switching on again asks again for those not
    // held. Switching off lets every key go.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    // Whether the desktop lets the app take the keys: an X11 session needs no permission.
    bool isAccessibilityTrusted() const { return trusted_; }
    void setAccessibilityTrusted(bool trusted);
    // Asks the desktop for that permission; nothing to ask on X11.
    void requestAccessibility() {}

    // The keys it would hold now: those it can serve while on.
    MediaKeys wantedKeys() const;
    // Whether it is waiting for keys another program holds.
    bool isWaiting() const { return retry_.isActive(); }

signals:
    // A handled key changed the volume or brightness: kind, new level 0…1, whether the level was
    // already at its limit.
    void levelChanged(MediaKeyHUDKind kind, double level, bool atLimit);
    void isEnabledChanged(bool enabled);
    void isAccessibilityTrustedChanged(bool trusted);

private:
    // A level asked for and not yet reported back, so that a key repeated before the report
    // steps from it rather than from the stale level.
    struct PendingLevel {
        double from = 0;  // the level reported when it was asked for
        double to = 0;
    };

    // Takes the wanted keys, lets go of the others, and keeps retrying while some are missing.
    void updateGrabs();
    void handlePress(MediaKey key, Qt::KeyboardModifiers modifiers);
    void changeVolume(float step);
    void changeBrightness(float step);
    void toggleMute();
    // The level to step from: the one asked for while it is on its way, else `reported`.
    static double baseLevel(const std::optional<PendingLevel>& pending, double reported);
    // Forgets the pending level once a report shows it arrived, or that another program moved it.
    static void settle(std::optional<PendingLevel>& pending, double reported);

    Scheduler& scheduler_;
    Devices devices_;
    bool enabled_ = false;
    bool trusted_ = false;
    TaskHandle retry_;
    std::optional<PendingLevel> pendingVolume_;
    std::optional<PendingLevel> pendingBrightness_;
};
