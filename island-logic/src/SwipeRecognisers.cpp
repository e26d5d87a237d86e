#include "IslandCore/SwipeRecognisers.h"

#include <cmath>

namespace island {
namespace {
// Events with less vertical travel than this are noise and not counted at all.
constexpr double kNoiseThreshold = 0.15;
}  // namespace

std::optional<TrackpadSwipeDirection> VerticalSwipeAccumulator::registerDelta(double deltaX, double deltaY)
{
    if (hasTriggered_) return std::nullopt;
    if (std::abs(deltaY) <= kNoiseThreshold) return std::nullopt;

    accumulatedY_ += deltaY;
    accumulatedAbsoluteX_ += std::abs(deltaX);
    accumulatedAbsoluteY_ += std::abs(deltaY);

    if (accumulatedAbsoluteY_ >= triggerDistance_ && accumulatedAbsoluteY_ > accumulatedAbsoluteX_ * dominanceRatio_) {
        hasTriggered_ = true;
        return accumulatedY_ >= 0 ? TrackpadSwipeDirection::down : TrackpadSwipeDirection::up;
    }
    return std::nullopt;
}

void VerticalSwipeAccumulator::reset()
{
    accumulatedY_ = 0;
    accumulatedAbsoluteX_ = 0;
    accumulatedAbsoluteY_ = 0;
    hasTriggered_ = false;
}

std::optional<DoubleSwipeDetector::Event> DoubleSwipeDetector::registerSwipe(TrackpadSwipeDirection direction,
                                                                             double time, bool deferSingles)
{
    if (!deferSingles) {
        reset();
        return Event::single(direction);
    }
    if (pendingDirection_ == direction && time - pendingTimestamp_ <= maxInterval_) {
        reset();
        return Event::doubled(direction);
    }
    pendingDirection_ = direction;
    pendingTimestamp_ = time;
    return std::nullopt;
}

std::optional<DoubleSwipeDetector::Event> DoubleSwipeDetector::confirmPending(double time)
{
    if (!pendingDirection_ || time - pendingTimestamp_ < confirmationDelay_) return std::nullopt;
    const auto direction = *pendingDirection_;
    reset();
    return Event::single(direction);
}

void DoubleSwipeDetector::reset()
{
    pendingDirection_.reset();
    pendingTimestamp_ = 0;
}

}  // namespace island
