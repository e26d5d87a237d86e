#pragma once

#include <QObject>

#include <functional>

class Scheduler;

// Which display a handled media key drives.
enum class MediaKeyHUDKind { volume, brightness };

// Takes the volume, mute and brightness keys away from the desktop so that the island can
// show its own display, and tells its owner the new level through `onChange`. The key grab
// is not built yet: switching it on only records the wish.
class MediaKeyInterceptor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(bool isAccessibilityTrusted READ isAccessibilityTrusted NOTIFY isAccessibilityTrustedChanged)

public:
    explicit MediaKeyInterceptor(Scheduler& scheduler, QObject* parent = nullptr);

    // Called after a handled key changed the volume or brightness: kind, new level 0…1,
    // whether the level was already at its limit.
    std::function<void(MediaKeyHUDKind kind, double level, bool atLimit)> onChange;

    // Stores the wish when it changes; switching on (again) is when the grab is installed.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    // Whether the desktop lets the app take the keys; false until a backend says so.
    bool isAccessibilityTrusted() const { return trusted_; }
    void setAccessibilityTrusted(bool trusted);
    // Asks the desktop for that permission; nothing to ask yet.
    void requestAccessibility() {}

signals:
    void isEnabledChanged(bool enabled);
    void isAccessibilityTrustedChanged(bool trusted);

private:
    Scheduler& scheduler_;  // for the grab's watchdog and trust poll
    bool enabled_ = false;
    bool trusted_ = false;
};
