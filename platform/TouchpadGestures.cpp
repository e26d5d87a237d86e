#include "platform/TouchpadGestures.h"

#include <algorithm>

TouchpadFrame GestureSwipeContacts::begin(std::uint32_t fingers, std::uint32_t timeMs)
{
    travel_ = 0;
    sinceLastTime_ = 0;
    vy_ = 0;
    lastTime_ = timeMs;
    return frame(fingers);
}

TouchpadFrame GestureSwipeContacts::update(std::uint32_t fingers, double dy, std::uint32_t timeMs)
{
    if (!lastTime_) return begin(fingers, timeMs);
    travel_ += dy;
    sinceLastTime_ += dy;
    // Unsigned, so the server's millisecond clock wrapping round still gives the true interval.
    // Updates within one millisecond keep the velocity measured last; their motion counts in
    // the next one's.
    if (const std::uint32_t elapsedMs = timeMs - *lastTime_; elapsedMs > 0) {
        vy_ = static_cast<float>(-sinceLastTime_ / kSwipeTravelPx / (elapsedMs / 1000.0));
        sinceLastTime_ = 0;
        lastTime_ = timeMs;
    }
    return frame(fingers);
}

TouchpadFrame GestureSwipeContacts::end()
{
    travel_ = 0;
    sinceLastTime_ = 0;
    vy_ = 0;
    lastTime_.reset();
    return {};
}

TouchpadFrame GestureSwipeContacts::frame(std::uint32_t fingers) const
{
    TouchpadFrame contacts(std::min(fingers, kMaxFingers));
    const auto y = static_cast<float>(-travel_ / kSwipeTravelPx);
    for (std::size_t i = 0; i < contacts.size(); ++i) contacts[i] = {static_cast<std::int32_t>(i), y, vy_};
    return contacts;
}
