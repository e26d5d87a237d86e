#pragma once

#include "foundation/Scheduler.h"

#include <cstdint>
#include <vector>

// A scheduler on a manual clock: nothing runs until the test advances time. Tasks due at
// the same moment run in the order they were scheduled; next-turn reactions run before
// any timer that is due later.
class VirtualScheduler final : public Scheduler {
public:
    const Clock& clock() const override { return clock_; }
    ManualClock& manualClock() { return clock_; }

    TaskHandle after(double seconds, std::function<void()> fn) override;
    TaskHandle every(double interval, std::function<void()> fn) override;
    void later(std::function<void()> fn) override;

    // Moves time forward, running every task that falls due on the way at its own moment.
    void advance(double seconds);
    // Runs what is due now, next-turn reactions included.
    void runPending() { advance(0); }
    // Tasks scheduled and not yet run or cancelled.
    std::size_t pendingCount() const;

private:
    struct Entry;
    std::shared_ptr<Entry> schedule(double delay, double interval, std::function<void()> fn);

    ManualClock clock_;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::uint64_t nextSequence_ = 0;
};
