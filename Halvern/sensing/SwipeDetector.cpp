#include "sensing/SwipeDetector.h"

#include "foundation/Clock.h"

#include <algorithm>

SwipeDetector::SwipeDetector(const Clock& clock)
    : clock_(clock)
{
}

bool SwipeDetector::feed(const TouchpadFrame& contacts)
{
    const std::lock_guard guard(lock_);
    // Lifting below three fingers is what re-arms the gesture.
    if (contacts.size() < kMinFingers) {
        started_.clear();
        latched_ = false;
        return false;
    }
    const double now = clock_.uptime();
    std::size_t hits = 0;
    for (const TouchpadContact& contact : contacts) {
        const auto found = started_.find(contact.id);
        if (found != started_.end() && now - found->second.at <= kStrokeWindow) {
            if (found->second.y - contact.y >= kMinDrop && contact.vy <= -kMinDownSpeed) ++hits;
        } else {
            started_[contact.id] = {contact.y, now};
        }
    }
    std::erase_if(started_, [&contacts](const auto& entry) {
        return std::none_of(contacts.begin(), contacts.end(),
                            [&entry](const TouchpadContact& contact) { return contact.id == entry.first; });
    });
    if (latched_) return false;
    if (hits < kMinFingers) return false;
    latched_ = true;
    return true;
}

void SwipeDetector::reset()
{
    const std::lock_guard guard(lock_);
    started_.clear();
    latched_ = false;
}
