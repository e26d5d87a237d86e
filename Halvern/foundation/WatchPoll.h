#pragma once

#include "foundation/Scheduler.h"

#include <QString>

#include <functional>

// What an owner follows through a FileWatch, looked at slowly while it cannot be watched: no
// inotify instance was to be had (a busy desktop uses up the user's few), or the user's watches
// ran out. Each look first tries the watch again, and the looks end once it is had.
class WatchPoll final {
public:
    // Only while nothing can be watched: every wake-up of a resting app counts.
    static constexpr double kInterval = 15;

    // `watch` adds the owner's watches and says whether they are had; `look` compares what the
    // owner follows with what it saw last.
    WatchPoll(Scheduler& scheduler, std::function<bool()> watch, std::function<void()> look);

    // Whether `error`, the errno of a failed FileWatch::add, says that no watch is to be had now,
    // whatever the path: the one case a look can stand in for the watch.
    static bool isShortage(int error);

    // Starts the looks, unless they run, and logs why: `what` cannot be watched for `error`.
    void start(const QString& what, int error);
    void stop();
    bool isActive() const { return task_.isActive(); }

private:
    Scheduler& scheduler_;
    std::function<bool()> watch_;
    std::function<void()> look_;
    QString what_;
    TaskHandle task_;
};
