#pragma once

#include "foundation/Clock.h"

#include <functional>
#include <memory>

// One pending delayed task or repeating timer. Destroying or reassigning the handle cancels
// the task, so a task kept in a field is cancelled before it is replaced.
class TaskHandle {
public:
    struct Task {
        virtual ~Task() = default;
        virtual void cancel() = 0;
        virtual bool isActive() const = 0;
    };

    TaskHandle() = default;
    explicit TaskHandle(std::unique_ptr<Task> task)
        : task_(std::move(task))
    {
    }
    TaskHandle(TaskHandle&&) noexcept = default;
    TaskHandle& operator=(TaskHandle&& other) noexcept
    {
        if (this != &other) {
            cancel();
            task_ = std::move(other.task_);
        }
        return *this;
    }
    TaskHandle(const TaskHandle&) = delete;
    TaskHandle& operator=(const TaskHandle&) = delete;
    ~TaskHandle() { cancel(); }

    void cancel()
    {
        if (task_) task_->cancel();
        task_.reset();
    }
    // A one-shot task is active until it has run; a repeating one until cancelled.
    bool isActive() const { return task_ && task_->isActive(); }

private:
    std::unique_ptr<Task> task_;
};

// Every delay, timer and next-turn reaction of the app goes through a Scheduler, so logic
// never touches QTimer or sleeps, and tests can move time by hand.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    virtual const Clock& clock() const = 0;
    // Runs `fn` once, `seconds` from now on the continuous clock. A delay of 0 or less (or not a
    // number) runs as soon as the event loop comes round; a longer one than a timer holds (some
    // 24.8 days) waits that long.
    [[nodiscard]] virtual TaskHandle after(double seconds, std::function<void()> fn) = 0;
    // Runs `fn` every `interval` seconds until the handle goes.
    [[nodiscard]] virtual TaskHandle every(double interval, std::function<void()> fn) = 0;
    // Runs `fn` on a later turn of the event loop, after what is running now has finished.
    virtual void later(std::function<void()> fn) = 0;

    double now() const { return clock().continuous(); }
};

// The app's scheduler: precise QTimers on the thread it lives on.
class RealScheduler final : public Scheduler {
public:
    const Clock& clock() const override { return clock_; }
    TaskHandle after(double seconds, std::function<void()> fn) override;
    TaskHandle every(double interval, std::function<void()> fn) override;
    void later(std::function<void()> fn) override;

private:
    SystemClock clock_;
};
