#include "sensing/CapsLockMonitor.h"

CapsLockMonitor::CapsLockMonitor(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void CapsLockMonitor::start() { running_ = true; }

void CapsLockMonitor::stop() { running_ = false; }
