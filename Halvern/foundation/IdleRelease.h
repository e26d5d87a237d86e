#pragma once

#include "foundation/Scheduler.h"

#include <functional>

// Lets go of something big (a recogniser's model, the memory it used) a while after its last
// use: `release` runs once `idle` seconds have passed since the last `use()`, and not again
// before the next use. Nothing waits while nothing was used.
class IdleRelease {
public:
    static constexpr double kDefaultIdle = 60;

    IdleRelease(Scheduler& scheduler, std::function<void()> release, double idle = kDefaultIdle);

    void use();
    // Whether a release is waiting for its moment.
    bool isHeld() const { return wait_.isActive(); }
    int releases() const { return releases_; }

    // Hands the memory the allocator keeps free back to the system: after a big model is freed,
    // its pages would otherwise stay with the process.
    static void returnFreeMemory();

private:
    Scheduler& scheduler_;
    std::function<void()> release_;
    double idle_;
    TaskHandle wait_;
    int releases_ = 0;
};
