#include "sensing/FocusModeMonitor.h"

FocusModeMonitor::FocusModeMonitor(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void FocusModeMonitor::start() { running_ = true; }

void FocusModeMonitor::stop() { running_ = false; }
