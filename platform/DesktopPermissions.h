#pragma once

#include <QObject>

#include <memory>

// What this desktop lets the app do that a user may allow or refuse: control other programs
// through the accessibility bus, record from a microphone, capture the screen. Followed as it
// changes from follow() on; each reading is cached, so reading never waits on a daemon.
class DesktopPermissions : public QObject {
    Q_OBJECT
public:
    // What the sound server says about recording.
    enum class Microphone {
        unknown,    // no server answers yet, or it offers no source but monitors of outputs
        available,  // it serves us and has a source that is no output's monitor
        refused,    // it refuses this client
    };

    using QObject::QObject;
    ~DesktopPermissions() override = default;

    // Programs may be driven through the accessibility bus.
    virtual bool accessibilityEnabled() const = 0;
    // Asks the desktop to turn the accessibility bus on; the result comes through `changed`.
    // False when this desktop has no such switch for us (a Wayland session).
    virtual bool enableAccessibility() = 0;
    virtual Microphone microphone() const = 0;
    // Any program may read the screen (an X11 session).
    virtual bool screenCaptureAllowed() const = 0;
    // Browsers show their tabs and pages on the accessibility bus: the bus is on and every
    // Chromium-family browser installed starts with its accessibility switch.
    virtual bool browserControlEnabled() const { return false; }
    // Switches both on for the user (a browser already running keeps its old switch until it is
    // restarted); false when that could not be done.
    virtual bool enableBrowserControl() { return false; }

    // Starts following the desktop's switches; until then they read as off. Once is enough.
    virtual void follow() {}

    // The session's accessibility bus, sound server and display server. Made before the
    // island's first frame, it asks the bus nothing until follow(): the app follows it from the
    // services' start, after that frame.
    static std::unique_ptr<DesktopPermissions> create();

signals:
    // Some reading changed; read them again.
    void changed();
};

// Nothing allowed, nothing to switch.
class UnavailableDesktopPermissions final : public DesktopPermissions {
public:
    using DesktopPermissions::DesktopPermissions;
    bool accessibilityEnabled() const override { return false; }
    bool enableAccessibility() override { return false; }
    Microphone microphone() const override { return Microphone::unknown; }
    bool screenCaptureAllowed() const override { return false; }
};
