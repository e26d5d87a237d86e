#include "shell/kit/FrameTicker.h"

FrameTicker::FrameTicker(Scheduler& scheduler, std::function<bool(double)> step)
    : scheduler_(scheduler)
    , step_(std::move(step))
{
}

void FrameTicker::start()
{
    if (tick_.isActive()) return;
    // The first frame comes at the next turn, already one frame on, as a display shows a change
    // at its next refresh: waiting a whole interval for it would put every change on screen a
    // frame late.
    lastFrame_ = scheduler_.now() - frameInterval;
    tick_ = scheduler_.every(frameInterval, [this] { frame(); });
    firstFrame_ = scheduler_.after(0, [this] { frame(); });
}

void FrameTicker::stop()
{
    tick_.cancel();
    firstFrame_.cancel();
}

void FrameTicker::frame()
{
    const double now = scheduler_.now();
    const double elapsed = now - lastFrame_;
    lastFrame_ = now;
    if (!step_(elapsed)) stop();
}
