#include "platform/linux/DesktopIdleTime.h"

DesktopIdleTime::DesktopIdleTime()
    : displayServer_(IdleTime::fromDisplayServer())
{
}

std::optional<double> DesktopIdleTime::idleSeconds()
{
    if (const auto seconds = displayServer_->idleSeconds()) return seconds;
    return screenSaver_.idleSeconds();
}
