#include "shell/FrameTicker.h"

FrameTicker::FrameTicker(Scheduler& scheduler, std::function<bool(double)> step)
    : scheduler_(scheduler), step_(std::move(step))
{
}

void FrameTicker::start()
{
    if (tick_.isActive()) return;
    lastFrame_ = scheduler_.now();
    tick_ = scheduler_.every(frameInterval, [this] { frame(); });
}

void FrameTicker::frame()
{
    const double now = scheduler_.now();
    const double elapsed = now - lastFrame_;
    lastFrame_ = now;
    if (!step_(elapsed)) tick_.cancel();
}
