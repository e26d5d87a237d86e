#include "sensing/BluetoothConnectionMonitor.h"

BluetoothConnectionMonitor::BluetoothConnectionMonitor(Scheduler& scheduler, EventHandler onEvent, QObject* parent)
    : QObject(parent)
    , onEvent(std::move(onEvent))
    , scheduler_(scheduler)
{
}

void BluetoothConnectionMonitor::start() { running_ = true; }

void BluetoothConnectionMonitor::stop() { running_ = false; }
