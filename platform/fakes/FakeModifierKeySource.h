#pragma once

#include "platform/ModifierKeySource.h"

// A keyboard and mouse the test plays; what they do reaches the owner only while watched.
class FakeModifierKeySource final : public ModifierKeySource {
public:
    using ModifierKeySource::ModifierKeySource;
    bool isAvailable() const override { return true; }
    bool hearsEveryWindow() const override { return everyWindow; }
    bool watch() override
    {
        ++watchCalls;
        watching = true;
        return true;
    }
    void unwatch() override
    {
        watching = false;
        forgetHeld();
    }

    void press(std::uint32_t keycode, ModifierKeyRole role)
    {
        if (watching) keyPressed(keycode, role);
    }
    void release(std::uint32_t keycode)
    {
        if (watching) keyReleased(keycode);
    }
    void pressButton(std::uint32_t button)
    {
        if (watching) buttonPressed(button);
    }

    bool everyWindow = true;
    bool watching = false;
    int watchCalls = 0;
};
