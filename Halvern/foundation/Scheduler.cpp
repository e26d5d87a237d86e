#include "foundation/Scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

class TimerTask final : public TaskHandle::Task {
public:
    TimerTask(double seconds, bool repeating, std::function<void()> fn)
        : timer_(new QTimer), repeating_(repeating)
    {
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setSingleShot(!repeating);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this, fn = std::move(fn)] {
            if (!repeating_) fired_ = true;
            fn();  // may cancel this very task; the timer is then only deleted later
        });
        timer_->start(static_cast<int>(std::max(0.0, std::ceil(seconds * 1000))));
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
