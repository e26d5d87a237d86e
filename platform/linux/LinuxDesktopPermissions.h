#pragma once

#include "platform/DesktopPermissions.h"

#include <QDBusConnection>

class AccessibilityBusSwitch;
class MicrophoneAccess;

// The session this process runs in. In a Wayland session nothing reaches other programs'
// windows or the screen without the compositor, so accessibility and screen capture read as
// not allowed and the accessibility bus is not followed.
class LinuxDesktopPermissions final : public DesktopPermissions {
    Q_OBJECT
public:
    struct Session {
        bool x11 = false;                // an X11 session (not Wayland)
        QDBusConnection bus{QString()};  // the session bus, where the accessibility bus is switched
    };
    // The session found in the environment.
    static Session currentSession();

    explicit LinuxDesktopPermissions(const Session& session, QObject* parent = nullptr);
    ~LinuxDesktopPermissions() override;

    bool accessibilityEnabled() const override;
    bool enableAccessibility() override;
    Microphone microphone() const override;
    bool screenCaptureAllowed() const override { return x11_; }
    bool browserControlEnabled() const override;
    bool enableBrowserControl() override;
    void follow() override;

private:
    const bool x11_;
    QDBusConnection bus_;
    std::unique_ptr<AccessibilityBusSwitch> accessibility_;  // none outside X11, nor before follow()
    std::unique_ptr<MicrophoneAccess> microphone_;
};
