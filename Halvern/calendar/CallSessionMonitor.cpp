#include "calendar/CallSessionMonitor.h"
#include "foundation/Publish.h"

CallSessionMonitor::CallSessionMonitor(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void CallSessionMonitor::start() { running_ = true; }

void CallSessionMonitor::stop()
{
    running_ = false;
    if (!active_) return;
    setActive(std::nullopt);
    if (onChange) onChange();
}

void CallSessionMonitor::setActive(const std::optional<Session>& session)
{
    publish(this, active_, session, &CallSessionMonitor::activeChanged);
}
