#include "platform/DesktopPermissions.h"
#include "platform/linux/LinuxDesktopPermissions.h"

#include "platform/linux/AccessibilityBusSwitch.h"
#include "platform/pulse/PulseMicrophoneAccess.h"
#include "platform/x11/X11Session.h"

std::unique_ptr<DesktopPermissions> DesktopPermissions::create()
{
    return std::make_unique<LinuxDesktopPermissions>(LinuxDesktopPermissions::currentSession());
}

LinuxDesktopPermissions::Session LinuxDesktopPermissions::currentSession()
{
    return {!isWaylandSession() && !qEnvironmentVariableIsEmpty("DISPLAY"), QDBusConnection::sessionBus()};
}

LinuxDesktopPermissions::LinuxDesktopPermissions(const Session& session, QObject* parent)
    : DesktopPermissions(parent)
    , x11_(session.x11)
    , microphone_(std::make_unique<PulseMicrophoneAccess>())
{
    if (x11_) {
        accessibility_ = std::make_unique<AccessibilityBusSwitch>(session.bus);
        connect(accessibility_.get(), &AccessibilityBusSwitch::enabledChanged, this, &DesktopPermissions::changed);
    }
    connect(microphone_.get(), &PulseMicrophoneAccess::stateChanged, this, &DesktopPermissions::changed);
}

LinuxDesktopPermissions::~LinuxDesktopPermissions() = default;

bool LinuxDesktopPermissions::accessibilityEnabled() const { return accessibility_ && accessibility_->isEnabled(); }

bool LinuxDesktopPermissions::enableAccessibility() { return accessibility_ && accessibility_->enable(); }

DesktopPermissions::Microphone LinuxDesktopPermissions::microphone() const { return microphone_->state(); }
