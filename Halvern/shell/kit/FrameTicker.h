#pragma once

#include "foundation/Scheduler.h"

#include <functional>

// A display-rate frame tick that runs only while something moves: `start()` begins ticking
// (once), with a first frame at the next turn that steps one frame interval; every frame calls
// `step` with the seconds since the previous frame, and the tick stops as soon as `step`
// answers that nothing moves any more. An idle owner keeps no timer.
class FrameTicker {
public:
    static constexpr double frameInterval = 1.0 / 60;

    // `step(seconds)` advances the motion and returns whether anything still moves.
    FrameTicker(Scheduler& scheduler, std::function<bool(double seconds)> step);

    void start();
    void stop();
    bool isTicking() const { return tick_.isActive(); }

private:
    void frame();

    Scheduler& scheduler_;
    std::function<bool(double)> step_;
    TaskHandle tick_;
    TaskHandle firstFrame_;
    double lastFrame_ = 0;
};
