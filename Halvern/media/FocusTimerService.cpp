#include "media/FocusTimerService.h"
#include "foundation/Publish.h"

#include <algorithm>
#include <cmath>

FocusTimerService::FocusTimerService(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

double FocusTimerService::progress() const
{
    if (total_ <= 0) return 0;
    return std::clamp(1 - remaining_ / total_, 0.0, 1.0);
}

int FocusTimerService::selectedMinutes() const { return std::max(1, static_cast<int>(std::lround(total_ / 60))); }

QString FocusTimerService::formattedRemaining() const
{
    // A microsecond of slack keeps the noise of deadline arithmetic from adding a second.
    const auto seconds = std::max(0LL, static_cast<long long>(std::ceil(remaining_ - 1e-6)));
    return QString::asprintf("%02lld:%02lld", seconds / 60, seconds % 60);
}

void FocusTimerService::start(std::optional<int> minutes)
{
    if (minutes) setLength(std::max(1, *minutes));
    if (remaining_ <= 0) setRemaining(total_);
    deadline_ = scheduler_.now() + remaining_;
    // The tick is in place before anyone hears of the start, so an owner that pauses or
    // resets from its callback leaves no timer behind.
    ticker_ = scheduler_.every(kTickInterval, [this] { tick(); });
    setRunning(true);
    emit started(remaining_);
}

void FocusTimerService::pause()
{
    if (deadline_) setRemaining(std::max(0.0, *deadline_ - scheduler_.now()));
    halt();
}

void FocusTimerService::reset(int minutes)
{
    ticker_.cancel();
    deadline_.reset();
    // The new length is in place before the run is announced over, so whoever follows the
    // running state (the focus card choosing its ruler) reads the length it is reset to.
    setLength(std::max(1, minutes));
    setRunning(false);
}

void FocusTimerService::setMinutes(int minutes)
{
    if (running_) return;
    setLength(std::clamp(minutes, 1, 120));
}

void FocusTimerService::tick()
{
    if (!deadline_) return;
    setRemaining(std::max(0.0, *deadline_ - scheduler_.now()));
    if (remaining_ > 0) return;
    halt();
    emit completed();
}

void FocusTimerService::halt()
{
    ticker_.cancel();
    deadline_.reset();
    setRunning(false);
}

void FocusTimerService::setLength(int minutes)
{
    total_ = static_cast<double>(static_cast<long long>(minutes) * 60);
    emit totalChanged(total_);
    setRemaining(total_);
}

void FocusTimerService::setRemaining(double remaining)
{
    publish(this, remaining_, remaining, &FocusTimerService::remainingChanged);
}

void FocusTimerService::setRunning(bool running)
{
    publish(this, running_, running, &FocusTimerService::isRunningChanged);
}
