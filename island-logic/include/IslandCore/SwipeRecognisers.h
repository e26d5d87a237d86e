#pragma once

#include <optional>

namespace island {

enum class TrackpadSwipeDirection { up, down };

// Turns the scroll deltas of one gesture into at most one vertical swipe.
// A positive vertical delta means downwards.
class VerticalSwipeAccumulator {
public:
    VerticalSwipeAccumulator(double triggerDistance, double dominanceRatio)
        : triggerDistance_(triggerDistance)
        , dominanceRatio_(dominanceRatio)
    {
    }

    double triggerDistance() const { return triggerDistance_; }
    double dominanceRatio() const { return dominanceRatio_; }

    std::optional<TrackpadSwipeDirection> registerDelta(double deltaX, double deltaY);
    // Called by the owner when a new gesture begins.
    void reset();

private:
    double triggerDistance_;
    double dominanceRatio_;
    double accumulatedY_ = 0;
    double accumulatedAbsoluteX_ = 0;
    double accumulatedAbsoluteY_ = 0;
    bool hasTriggered_ = false;
};

// Tells a single swipe from two swipes of one direction in quick succession.
// Timestamps are seconds of any monotonic time base; only differences matter.
class DoubleSwipeDetector {
public:
    struct Event {
        enum class Kind { single, doubleSwipe };
        Kind kind;
        TrackpadSwipeDirection direction;
        static Event single(TrackpadSwipeDirection d) { return {Kind::single, d}; }
        static Event doubled(TrackpadSwipeDirection d) { return {Kind::doubleSwipe, d}; }
        friend bool operator==(const Event&, const Event&) = default;
    };

    explicit DoubleSwipeDetector(double maxInterval, std::optional<double> confirmationDelay = std::nullopt)
        : maxInterval_(maxInterval)
        , confirmationDelay_(confirmationDelay.value_or(maxInterval))
    {
    }

    double maxInterval() const { return maxInterval_; }
    double confirmationDelay() const { return confirmationDelay_; }
    bool hasPendingSwipe() const { return pendingDirection_.has_value(); }

    // None while a deferred single waits for a possible second swipe.
    std::optional<Event> registerSwipe(TrackpadSwipeDirection direction, double time, bool deferSingles);
    // The pending swipe as a single once it is old enough.
    std::optional<Event> confirmPending(double time);
    void reset();

private:
    double maxInterval_;
    double confirmationDelay_;
    std::optional<TrackpadSwipeDirection> pendingDirection_;
    double pendingTimestamp_ = 0;
};

}  // namespace island
