#pragma once

#include "platform/TouchpadGestures.h"

#include <mutex>
#include <unordered_map>

class Clock;

// Decides, frame by frame, whether three or more fingers swiped down: it fires once when in one
// frame at least three fingers are each kMinDrop or more below where their stroke started at
// most kStrokeWindow ago and move down at kMinDownSpeed or faster. It fires again only after
// fewer than three fingers touched. Frames may be fed from any thread, concurrently; one lock
// guards the state.
class SwipeDetector {
public:
    static constexpr std::size_t kMinFingers = 3;
    static constexpr double kStrokeWindow = 0.6;   // seconds; an older stroke starts afresh
    static constexpr float kMinDrop = 0.012f;      // pad heights
    static constexpr float kMinDownSpeed = 0.25f;  // pad heights per second

    // Stroke ages are read on `clock`'s uptime.
    explicit SwipeDetector(const Clock& clock);

    // True for the one frame that completes a swipe down.
    bool feed(const TouchpadFrame& contacts);
    // Forgets every stroke and re-arms.
    void reset();

private:
    struct StrokeStart {
        float y = 0;
        double at = 0;
    };

    const Clock& clock_;
    std::mutex lock_;
    std::unordered_map<std::int32_t, StrokeStart> started_;
    bool latched_ = false;
};
