#include "foundation/VirtualScheduler.h"

#include <algorithm>

struct VirtualScheduler::Entry {
    double due = 0;
    double interval = 0;  // 0 for a one-shot task
    std::uint64_t sequence = 0;
    std::function<void()> fn;
    bool done = false;
};

namespace {

class VirtualTask final : public TaskHandle::Task {
public:
    explicit VirtualTask(std::weak_ptr<void> entry, bool* doneFlag)
        : entry_(std::move(entry))
        , done_(doneFlag)
    {
    }
    void cancel() override
    {
        if (!entry_.expired()) *done_ = true;
    }
    bool isActive() const override { return !entry_.expired() && !*done_; }

private:
    std::weak_ptr<void> entry_;
    bool* done_;  // valid while entry_ lives
};

}  // namespace

std::shared_ptr<VirtualScheduler::Entry> VirtualScheduler::schedule(double delay, double interval,
                                                                    std::function<void()> fn)
{
    auto entry = std::make_shared<Entry>();
    entry->due = clock_.continuous() + std::max(0.0, delay);
    entry->interval = interval;
    entry->sequence = nextSequence_++;
    entry->fn = std::move(fn);
    entries_.push_back(entry);
    return entry;
}

TaskHandle VirtualScheduler::after(double seconds, std::function<void()> fn)
{
    auto entry = schedule(seconds, 0, std::move(fn));
    return TaskHandle(std::make_unique<VirtualTask>(entry, &entry->done));
}

TaskHandle VirtualScheduler::every(double interval, std::function<void()> fn)
{
    auto entry = schedule(interval, std::max(interval, 1e-6), std::move(fn));
    return TaskHandle(std::make_unique<VirtualTask>(entry, &entry->done));
}

void VirtualScheduler::later(std::function<void()> fn) { schedule(0, 0, std::move(fn)); }

void VirtualScheduler::advance(double seconds)
{
    const double target = clock_.continuous() + std::max(0.0, seconds);
    for (;;) {
        std::erase_if(entries_, [](const auto& e) { return e->done; });
        auto next = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
        });
        if (next == entries_.end() || (*next)->due > target) break;

        std::shared_ptr<Entry> entry = *next;  // keeps it alive while it runs
        clock_.advance(entry->due - clock_.continuous());
        if (entry->interval > 0) {
            entry->due += entry->interval;
            entry->sequence = nextSequence_++;
        } else {
            entry->done = true;
        }
        entry->fn();
    }
    clock_.advance(target - clock_.continuous());
}

std::size_t VirtualScheduler::pendingCount() const
{
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->done; }));
}
