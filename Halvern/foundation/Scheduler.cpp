#include "foundation/Scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// A QTimer counts whole milliseconds in an int. A delay of no length (or not a number) runs on
// the next turn; one beyond the int's reach (some 24.8 days) waits as long as the int allows.
int timerMilliseconds(double seconds, int shortest)
{
    const double milliseconds = std::ceil(seconds * 1000);
    if (!(milliseconds > shortest)) return shortest;
    if (milliseconds >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(milliseconds);
}

class TimerTask final : public TaskHandle::Task {
public:
    TimerTask(double seconds, bool repeating, std::function<void()> fn)
        : timer_(new QTimer)
        , repeating_(repeating)
    {
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setSingleShot(!repeating);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this, fn = std::move(fn)] {
            if (!repeating_) fired_ = true;
            fn();  // may cancel this very task; the timer is then only deleted later
        });
        // A repeating timer of no interval would spin the event loop: it ticks every millisecond at most.
        timer_->start(timerMilliseconds(seconds, repeating ? 1 : 0));
    }
    ~TimerTask() override { cancel(); }

    void cancel() override
    {
        if (!timer_) return;
        timer_->stop();
        timer_->disconnect();
        timer_->deleteLater();
        timer_ = nullptr;
    }
    bool isActive() const override { return timer_ && !fired_; }

private:
    QTimer* timer_;
    bool repeating_;
    bool fired_ = false;
};

}  // namespace

TaskHandle RealScheduler::after(double seconds, std::function<void()> fn)
{
    return TaskHandle(std::make_unique<TimerTask>(seconds, false, std::move(fn)));
}

TaskHandle RealScheduler::every(double interval, std::function<void()> fn)
{
    return TaskHandle(std::make_unique<TimerTask>(interval, true, std::move(fn)));
}

void RealScheduler::later(std::function<void()> fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}
