#include "platform/DesktopPermissions.h"
#include "platform/linux/LinuxDesktopPermissions.h"

#include "platform/BrowserControlEntries.h"
#include "platform/MicrophoneAccess.h"
#include "platform/SessionType.h"
#include "platform/linux/AccessibilityBusSwitch.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBrowserControl, "com.ardwent.halvern.permissions")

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
    , bus_(session.bus)
    , microphone_(MicrophoneAccess::create())
{
    connect(microphone_.get(), &MicrophoneAccess::stateChanged, this, &DesktopPermissions::changed);
}

void LinuxDesktopPermissions::follow()
{
    // The switch subscribes to the bus's signals as it is made: a round trip to the bus's thread
    // for each.
    if (!x11_ || accessibility_) return;
    accessibility_ = std::make_unique<AccessibilityBusSwitch>(bus_);
    connect(accessibility_.get(), &AccessibilityBusSwitch::enabledChanged, this, &DesktopPermissions::changed);
}

LinuxDesktopPermissions::~LinuxDesktopPermissions() = default;

bool LinuxDesktopPermissions::accessibilityEnabled() const { return accessibility_ && accessibility_->isEnabled(); }

bool LinuxDesktopPermissions::enableAccessibility()
{
    follow();
    return accessibility_ && accessibility_->enable();
}

DesktopPermissions::Microphone LinuxDesktopPermissions::microphone() const { return microphone_->state(); }

bool LinuxDesktopPermissions::browserControlEnabled() const
{
    return accessibilityEnabled() && BrowserControlEntries::isOn(BrowserControlEntries::Folders::current());
}

bool LinuxDesktopPermissions::enableBrowserControl()
{
    if (!x11_) return false;
    const BrowserControlEntries::Outcome outcome =
        BrowserControlEntries::switchOn(BrowserControlEntries::Folders::current());
    if (outcome.error) qCInfo(lcBrowserControl) << "browser control:" << *outcome.error;
    const bool bus = accessibilityEnabled() || enableAccessibility();
    emit changed();
    return bus && !outcome.error;
}
