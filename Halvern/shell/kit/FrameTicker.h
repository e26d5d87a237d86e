#pragma once

#include "foundation/Scheduler.h"

#include <functional>

// A display-rate frame tick that runs only while something moves: `start()` begins ticking
// (once), with a first frame at the next turn that steps one frame interval; every frame calls
// `step` with the seconds since the previous frame, and the tick stops as soon as `step`
// answers that nothing moves any more. An idle owner keeps no timer.
//
// The tickers of one scheduler share their frames, as a display's refresh is shared: one timer
// steps them all in the same turn, so that animations started apart paint together, once a
// frame. A ticker that starts between two shared frames has its own first frame at the next
// turn, and skips a shared one that comes less than half an interval after it.
class FrameTicker {
public:
    static constexpr double frameInterval = 1.0 / 60;

    // `step(seconds)` advances the motion and returns whether anything still moves.
    FrameTicker(Scheduler& scheduler, std::function<bool(double seconds)> step);
    ~FrameTicker();
    FrameTicker(const FrameTicker&) = delete;
    FrameTicker& operator=(const FrameTicker&) = delete;

    void start();
    void stop();
    bool isTicking() const { return ticking_; }

private:
    class Frames;
    void frame();
    void sharedFrame();

    Scheduler& scheduler_;
    std::function<bool(double)> step_;
    TaskHandle firstFrame_;
    double lastFrame_ = 0;
    bool ticking_ = false;
};
