#pragma once

#include "platform/Backlight.h"

// A backlight the test plays.
class FakeBacklight final : public Backlight {
public:
    using Backlight::Backlight;

    std::optional<double> brightness() const override { return brightness_; }
    bool canSetBrightness() const override { return settable; }
    void setBrightness(double brightness) override { requested.push_back(brightness); }

    void report(std::optional<double> brightness)
    {
        brightness_ = brightness;
        emit brightnessChanged(brightness);
    }

    bool settable = true;
    std::vector<double> requested;

private:
    std::optional<double> brightness_;
};
