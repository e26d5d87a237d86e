#include "sensing/HIDDeviceMonitor.h"

HIDDeviceMonitor::HIDDeviceMonitor(Scheduler& scheduler, EventHandler onEvent, QObject* parent)
    : QObject(parent)
    , onEvent(std::move(onEvent))
    , scheduler_(scheduler)
{
}

void HIDDeviceMonitor::start() { running_ = true; }

void HIDDeviceMonitor::stop() { running_ = false; }
