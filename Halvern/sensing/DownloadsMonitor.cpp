#include "sensing/DownloadsMonitor.h"

DownloadsMonitor::DownloadsMonitor(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {}

void DownloadsMonitor::start()
{
    running_ = true;
}

void DownloadsMonitor::stop()
{
    running_ = false;
    setActive(std::nullopt);
}

void DownloadsMonitor::setActive(std::optional<DownloadProgress> active)
{
    active_ = active;
    emit activeChanged(active_);
}
