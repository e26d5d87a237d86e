#include "agents/ClaudeUsageService.h"

#include "agents/LocalClaudeUsageReader.h"
#include "foundation/IdleRelease.h"
#include "foundation/Publish.h"

#include <utility>

ClaudeUsageService::ClaudeUsageService(Scheduler& scheduler, QString home, AgentWorker::Threading threading,
                                       QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , reader_(std::make_unique<LocalClaudeUsageReader>(std::move(home)))
    , worker_(std::make_unique<AgentWorker>(scheduler, threading, "claude-usage"))
{
}

ClaudeUsageService::~ClaudeUsageService()
{
    // The read in hand finishes first; its reply is dropped with this object.
    delete worker_.release();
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
    if (pollTask_.isActive()) return;
    refresh();
    pollTask_ = scheduler_.every(refreshInterval, [this] { refresh(); });
}

void ClaudeUsageService::stop()
{
    pollTask_.cancel();
    ++generation_;
    isFetching_ = false;
    readAfresh_ = true;
    readUsage_.reset();
    setUsage(std::nullopt);
    setLastError(std::nullopt);
}

void ClaudeUsageService::refresh()
{
    if (demoFrozen_ || isFetching_) return;
    isFetching_ = true;
    const int generation = generation_;
    const bool afresh = std::exchange(readAfresh_, false);
    const QDateTime now = scheduler_.clock().wallNow();
    LocalClaudeUsageReader* reader = reader_.get();
    AgentWorker* worker = worker_.get();
    worker->post([this, reader, worker, generation, afresh, now] {
        // Nothing changed since the last read: nothing is opened and nothing published.
        const bool news = afresh || reader->hasNews(now);
        std::optional<LocalClaudeUsageReader::Windows> windows;
        if (news) {
            windows = reader->read(now);
            // A long log's replies take far more while they are counted than the two windows
            // kept: what the read used goes back to the system.
            IdleRelease::returnFreeMemory();
        }
        worker->deliver(this, [this, generation, news, windows, now] {
            if (generation != generation_) return;
            isFetching_ = false;
            if (!news) return;
            if (windows) {
                // A preview put up meanwhile stays on screen; the estimate waits for its end.
                readUsage_ = ClaudePlanUsage{{windows->fiveHour, windows->weekly}, now};
                if (!demoFrozen_) setUsage(readUsage_);
                setLastError(std::nullopt);
            } else {
                setLastError(QStringLiteral("No Claude Code sessions found yet"));
            }
        });
    });
}

void ClaudeUsageService::injectPreview()
{
    demoFrozen_ = true;
    const QDateTime now = scheduler_.clock().wallNow();
    setUsage(ClaudePlanUsage{{{ClaudePlanUsage::fiveHourLabel(), 0.54, now.addSecs(9000)},
                              {ClaudePlanUsage::weeklyLabel(), 0.67, now.addSecs(252000)}},
                             now});
}

void ClaudeUsageService::endPreview()
{
    demoFrozen_ = false;
    setUsage(readUsage_);
    if (isRunning()) refresh();
}
