#include "sensing/OnOffMonitor.h"

#include "platform/OnOffSource.h"

OnOffMonitor::OnOffMonitor(OnOffSource* source, QObject* parent)
    : QObject(parent)
    , source_(source)
{
}

void OnOffMonitor::start()
{
    if (running_) return;
    running_ = true;
    if (!source_ || !source_->watch()) return;
    state_ = source_->isOn();
    connect(source_, &OnOffSource::changed, this, &OnOffMonitor::reread);
}

void OnOffMonitor::stop()
{
    if (!running_) return;
    running_ = false;
    if (!source_) return;
    disconnect(source_, nullptr, this, nullptr);
    source_->unwatch();
}

void OnOffMonitor::reread()
{
    const bool on = source_->isOn();
    if (on == state_) return;
    state_ = on;
    emit switched(on);
}
