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
    // Forgets a release waiting for its moment: what it would let go of is in use again, and
    // waits for the next `use()`.
    void cancel() { wait_.cancel(); }
    // Whether a release is waiting for its moment.
    bool isHeld() const { return wait_.isActive(); }
    int releases() const { return releases_; }

    // Hands the memory the allocator keeps free back to the system: after a big model is freed,
    // its pages would otherwise stay with the process.
    static void returnFreeMemory();
    // Sets the allocator up once, at start. Blocks of kOwnMappingBytes and more are
    // mapped on their own and go back to the system when freed; left to itself the allocator
    // raises that threshold after freeing its first large block (a recogniser's model).
    // What is freed below it stays with the process until returnFreeMemory(), up to kTrimBytes:
    // handed back at each free, it would come back as fresh pages, each a page fault, at the
    // next burst of work.
    // Every thread allocates from the one main heap. A worker's own heap would keep what it
    // freed last: its small blocks merge into the heap's free end only when the memory is
    // handed back, and that end of a worker's heap is never handed back, so what a recogniser's
    // thread leaves behind would depend on the order of its last frees.
    static void configureAllocator();
    static constexpr int kOwnMappingBytes = 4 * 1024 * 1024;
    static constexpr int kTrimBytes = 64 * 1024 * 1024;

private:
    Scheduler& scheduler_;
    std::function<void()> release_;
    double idle_;
    TaskHandle wait_;
    int releases_ = 0;
};
