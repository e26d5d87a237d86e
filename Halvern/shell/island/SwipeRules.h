#pragma once

#include <IslandCore/SwipeRecognisers.h>

#include <QPoint>
#include <QPointF>

#include <optional>

// Reading swipes from scroll events, apart from the window they come through.

// One scroll event, as plain values.
struct ScrollSample {
    double time = 0;     // seconds, from the event's own timestamp
    QPointF pixelDelta;  // touchpads that measure their travel
    QPoint angleDelta;   // eighths of a degree; 120 is one notch of a wheel
    Qt::ScrollPhase phase = Qt::NoScrollPhase;
    bool fromTouchpad = false;  // the device says it is one
    bool inverted = false;      // natural scrolling: the deltas follow the fingers, not the content
    bool inside = true;         // the pointer is over the island
    Qt::KeyboardModifiers modifiers;
};

struct SwipeReport {
    island::TrackpadSwipeDirection direction;
    Qt::KeyboardModifiers modifiers;  // only the ones that count
    friend bool operator==(const SwipeReport&, const SwipeReport&) = default;
};

// Turns the scroll events over the island into at most one swipe per gesture. A touchpad's
// two-finger scroll goes through the vertical accumulator; a mouse wheel reports each notch
// on its own, spaced so that one flick of the wheel is one swipe. The hand's direction counts,
// whichever way natural scrolling points: a wheel rolled towards the user, or fingers moving
// down, pull the island down (a swipe down); rolled away, or moving up, they push it up.
class SwipeGestureReader {
public:
    static constexpr double triggerDistance = 24;
    static constexpr double dominanceRatio = 1.35;
    static constexpr double gesturePause = 0.32;   // a longer pause between touchpad events starts a new gesture
    static constexpr double wheelThreshold = 0.9;  // notches
    static constexpr double wheelSpacing = 0.28;   // between two wheel reports

    std::optional<SwipeReport> read(const ScrollSample& sample);
    // Forgets the gesture in progress.
    void reset() { accumulator_.reset(); }

    // Shift, Control, Alt and Meta; the keypad and AltGr states are not chords.
    static Qt::KeyboardModifiers countedModifiers(Qt::KeyboardModifiers modifiers);

private:
    std::optional<island::TrackpadSwipeDirection> readWheel(const ScrollSample& sample);
    std::optional<island::TrackpadSwipeDirection> readTouchpad(const ScrollSample& sample);

    island::VerticalSwipeAccumulator accumulator_{triggerDistance, dominanceRatio};
    std::optional<double> lastTouchpadTime_;
    std::optional<double> lastWheelReport_;
};
