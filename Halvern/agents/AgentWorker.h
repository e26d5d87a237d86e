#pragma once

#include "foundation/Scheduler.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QThread;

// One worker thread for the agents' file reading: jobs run there one after another, and their
// replies come back to the owner's thread, dropped when the owner is gone by then. Inlined (for
// tests), a job runs at once and its reply on the scheduler's next turn.
class AgentWorker final {
public:
    enum class Threading { worker, inlined };

    AgentWorker(Scheduler& scheduler, Threading threading, const char* name);
    ~AgentWorker();  // waits for the job in hand
    AgentWorker(const AgentWorker&) = delete;
    AgentWorker& operator=(const AgentWorker&) = delete;

    void post(std::function<void()> job);
    // Runs `reply` on `owner`'s thread unless `owner` is gone first. Callable from the worker.
    void deliver(QObject* owner, std::function<void()> reply);

private:
    Scheduler& scheduler_;
    Threading threading_;
    QThread* thread_ = nullptr;
    QObject* context_ = nullptr;
};
