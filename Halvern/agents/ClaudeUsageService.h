#pragma once

#include "agents/ClaudePlanUsage.h"
#include "foundation/Scheduler.h"

#include <QObject>
#include <QString>

#include <optional>

// Keeps the plan-usage estimate current while it runs. Reading the session logs arrives with
// the log reader; for now the service runs, clears on stop and shows the demo preview.
class ClaudeUsageService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<ClaudePlanUsage> usage READ usage NOTIFY usageChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)

public:
    explicit ClaudeUsageService(Scheduler& scheduler, QObject* parent = nullptr);

    const std::optional<ClaudePlanUsage>& usage() const { return usage_; }
    void setUsage(std::optional<ClaudePlanUsage> usage);
    // Why the last refresh gave no estimate.
    const std::optional<QString>& lastError() const { return lastError_; }
    void setLastError(std::optional<QString> error);

    void start();
    // Stops refreshing and forgets the estimate and the message.
    void stop();
    bool isRunning() const { return running_; }

    // Reads the estimate afresh; nothing while the demo preview is frozen in place.
    void refresh();

    // Shows made-up windows for the guided demo and freezes them until `demoFrozen` is cleared.
    void injectPreview();
    bool demoFrozen() const { return demoFrozen_; }
    void setDemoFrozen(bool frozen) { demoFrozen_ = frozen; }

signals:
    void usageChanged(const std::optional<ClaudePlanUsage>& usage);
    void lastErrorChanged(const std::optional<QString>& lastError);

private:
    Scheduler& scheduler_;
    std::optional<ClaudePlanUsage> usage_;
    std::optional<QString> lastError_;
    bool running_ = false;
    bool demoFrozen_ = false;
};
