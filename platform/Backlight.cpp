#include "platform/Backlight.h"

// No backlight is reached yet.
std::unique_ptr<Backlight> Backlight::create()
{
    auto backlight = std::make_unique<FakeBacklight>();
    backlight->settable = false;
    return backlight;
}
