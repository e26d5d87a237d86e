#include "agents/ClaudeUsageService.h"
#include "foundation/Publish.h"

ClaudeUsageService::ClaudeUsageService(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void ClaudeUsageService::setUsage(std::optional<ClaudePlanUsage> usage)
{
    publish(this, usage_, std::move(usage), &ClaudeUsageService::usageChanged);
}

void ClaudeUsageService::setLastError(std::optional<QString> error)
{
    publish(this, lastError_, std::move(error), &ClaudeUsageService::lastErrorChanged);
}

void ClaudeUsageService::start()
{
    if (running_) return;
    running_ = true;
    refresh();
}

void ClaudeUsageService::stop()
{
    running_ = false;
    setUsage(std::nullopt);
    setLastError(std::nullopt);
}

void ClaudeUsageService::refresh()
{
    if (demoFrozen_) return;
    // Reading the session logs belongs to the log reader.
}

void ClaudeUsageService::injectPreview()
{
    demoFrozen_ = true;
    const QDateTime now = scheduler_.clock().wallNow();
    setUsage(ClaudePlanUsage{{{ClaudePlanUsage::fiveHourLabel(), 0.54, now.addSecs(9000)},
                              {ClaudePlanUsage::weeklyLabel(), 0.67, now.addSecs(252000)}},
                             now});
}
