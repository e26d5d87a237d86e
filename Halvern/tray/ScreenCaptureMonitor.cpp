#include "tray/ScreenCaptureMonitor.h"

ScreenCaptureMonitor::ScreenCaptureMonitor(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void ScreenCaptureMonitor::start() { running_ = true; }

void ScreenCaptureMonitor::stop() { running_ = false; }
