#include "shell/island/SwipeRules.h"

#include <cmath>

using island::TrackpadSwipeDirection;

namespace {

// Whether `time` is no more than `interval` after `since`. Event timestamps come from the
// window system and may start again from zero (the X server's clock wraps, synthetic events
// carry none); a time before `since` is taken as long after it, so a wheel is never silenced.
bool within(std::optional<double> since, double time, double interval)
{
    return since && time >= *since && time - *since <= interval;
}

// A vertical delta as the hand moved: positive for a wheel rolled towards the user or fingers
// moving down. Qt's deltas are the content's: positive scrolls up, unless natural scrolling has
// turned them round.
double pull(const ScrollSample& sample, double delta) { return sample.inverted ? delta : -delta; }

}  // namespace

std::optional<SwipeReport> SwipeGestureReader::read(const ScrollSample& sample)
{
    // The scrolling that coasts on after the fingers lift is no part of the swipe.
    if (sample.phase == Qt::ScrollMomentum) return std::nullopt;
    if (!sample.inside) {
        accumulator_.reset();
        return std::nullopt;
    }
    const bool touchpad = sample.fromTouchpad || !sample.pixelDelta.isNull();
    const std::optional<TrackpadSwipeDirection> direction = touchpad ? readTouchpad(sample) : readWheel(sample);
    if (!direction) return std::nullopt;
    return SwipeReport{*direction, countedModifiers(sample.modifiers)};
}

std::optional<TrackpadSwipeDirection> SwipeGestureReader::readWheel(const ScrollSample& sample)
{
    const double notches = pull(sample, sample.angleDelta.y()) / 120.0;
    if (std::abs(notches) < wheelThreshold) return std::nullopt;
    // Only reports are spaced: the notches of one flick that come sooner are dropped.
    if (within(lastWheelReport_, sample.time, wheelSpacing)) return std::nullopt;
    lastWheelReport_ = sample.time;
    return notches >= 0 ? TrackpadSwipeDirection::down : TrackpadSwipeDirection::up;
}

std::optional<TrackpadSwipeDirection> SwipeGestureReader::readTouchpad(const ScrollSample& sample)
{
    if (!within(lastTouchpadTime_, sample.time, gesturePause) || sample.phase == Qt::ScrollBegin) accumulator_.reset();
    lastTouchpadTime_ = sample.time;
    if (sample.phase == Qt::ScrollEnd) {
        accumulator_.reset();
        return std::nullopt;
    }
    // A touchpad without pixel deltas reports 120 per 15 points of travel, as X11's do.
    const QPointF points = sample.pixelDelta.isNull() ? QPointF(sample.angleDelta) / 8.0 : sample.pixelDelta;
    // The accumulator passes over the tiny vertical deltas of a slow drift.
    return accumulator_.registerDelta(points.x(), pull(sample, points.y()));
}

Qt::KeyboardModifiers SwipeGestureReader::countedModifiers(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}
