#pragma once

#include "platform/IdleTime.h"
#include "platform/linux/ScreenSaverIdleTime.h"

#include <memory>

// The desktop's idle time: the X server's reading, else the screen saver service's.
class DesktopIdleTime final : public IdleTime {
public:
    DesktopIdleTime();
    std::optional<double> idleSeconds() override;

private:
    std::unique_ptr<IdleTime> displayServer_;
    ScreenSaverIdleTime screenSaver_;
};
