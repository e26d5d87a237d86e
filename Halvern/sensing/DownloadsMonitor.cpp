#include "sensing/DownloadsMonitor.h"
#include "foundation/Publish.h"

DownloadsMonitor::DownloadsMonitor(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void DownloadsMonitor::start() { running_ = true; }

void DownloadsMonitor::stop()
{
    running_ = false;
    setActive(std::nullopt);
}

void DownloadsMonitor::setActive(std::optional<DownloadProgress> active)
{
    publish(this, active_, active, &DownloadsMonitor::activeChanged);
}
