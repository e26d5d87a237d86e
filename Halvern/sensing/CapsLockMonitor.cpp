#include "sensing/CapsLockMonitor.h"

#include "platform/CapsLockSource.h"

CapsLockMonitor::CapsLockMonitor(CapsLockSource* source, QObject* parent)
    : QObject(parent)
    , source_(source)
{
}

void CapsLockMonitor::start()
{
    if (running_) return;
    running_ = true;
    if (!source_ || !source_->watch()) return;
    state_ = source_->isOn();
    connect(source_, &CapsLockSource::changed, this, &CapsLockMonitor::reread);
}

void CapsLockMonitor::stop()
{
    if (!running_) return;
    running_ = false;
    if (!source_) return;
    disconnect(source_, nullptr, this, nullptr);
    source_->unwatch();
}

void CapsLockMonitor::reread()
{
    const bool on = source_->isOn();
    if (on == state_) return;
    state_ = on;
    if (onChange) onChange(on);
}
