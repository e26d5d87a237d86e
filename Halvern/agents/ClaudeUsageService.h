#pragma once

#include "agents/AgentWorker.h"
#include "agents/ClaudePlanUsage.h"
#include "foundation/Scheduler.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class LocalClaudeUsageReader;

// Keeps the plan-usage estimate current while it runs: reads it from Claude Code's logs on a
// worker at start and every 300 s (a tick that finds no log changed and no window reset opens
// nothing), publishes it as `usage`, or why there is none as `lastError`.
class ClaudeUsageService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<ClaudePlanUsage> usage READ usage NOTIFY usageChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)

public:
    // Estimates from the logs below `home`; an empty `home` finds no session.
    explicit ClaudeUsageService(Scheduler& scheduler, QString home = {},
                                AgentWorker::Threading threading = AgentWorker::Threading::worker,
                                QObject* parent = nullptr);
    ~ClaudeUsageService() override;

    static constexpr double refreshInterval = 300;

    const std::optional<ClaudePlanUsage>& usage() const { return usage_; }
    void setUsage(std::optional<ClaudePlanUsage> usage);
    // Why the last refresh gave no estimate.
    const std::optional<QString>& lastError() const { return lastError_; }
    void setLastError(std::optional<QString> error);

    void start();
    // Stops refreshing and forgets the estimate and the message; a read in flight is dropped.
    void stop();
    bool isRunning() const { return pollTask_.isActive(); }
    bool isFetching() const { return isFetching_; }

    // Reads the estimate afresh; nothing while the demo preview is frozen in place or a read
    // is under way.
    void refresh();

    // Shows made-up windows for the guided demo and freezes them until `demoFrozen` is cleared.
    void injectPreview();
    // Ends the demo's preview: the last estimate read from the logs comes back (none when none was
    // read), and a running service reads again.
    void endPreview();
    bool demoFrozen() const { return demoFrozen_; }
    void setDemoFrozen(bool frozen) { demoFrozen_ = frozen; }

signals:
    void usageChanged(const std::optional<ClaudePlanUsage>& usage);
    void lastErrorChanged(const std::optional<QString>& lastError);

private:
    Scheduler& scheduler_;
    std::unique_ptr<LocalClaudeUsageReader> reader_;
    std::unique_ptr<AgentWorker> worker_;
    std::optional<ClaudePlanUsage> usage_;
    std::optional<ClaudePlanUsage> readUsage_;  // the last estimate from the logs, kept under a preview
    std::optional<QString> lastError_;
    TaskHandle pollTask_;
    bool isFetching_ = false;
    int generation_ = 0;
    bool demoFrozen_ = false;
    // The reader skips a read when no log changed since its last one; after a stop that forgot
    // the estimate, the next read must happen all the same.
    bool readAfresh_ = false;
};
