#pragma once

#include "platform/TouchpadGestures.h"

// Fingers the test plays: `play` delivers a frame while watched.
class FakeTouchpadGestures final : public TouchpadGestures {
public:
    using TouchpadGestures::TouchpadGestures;
    bool isAvailable() const override { return true; }
    bool watch() override
    {
        watching = true;
        return true;
    }
    void unwatch() override { watching = false; }

    void play(const TouchpadFrame& frame)
    {
        if (watching) deliver(frame);
    }

    bool watching = false;
};
