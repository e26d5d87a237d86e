#pragma once

#include "platform/IdleTime.h"
#include "platform/linux/ScreenSaverIdleTime.h"
#include "platform/x11/X11IdleTime.h"

// The desktop's idle time: the X server's reading, else the screen saver service's.
class DesktopIdleTime final : public IdleTime {
public:
    DesktopIdleTime();
    std::optional<double> idleSeconds() override;

private:
    X11IdleTime x11_;
    ScreenSaverIdleTime screenSaver_;
};
