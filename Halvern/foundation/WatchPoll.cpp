#include "foundation/WatchPoll.h"

#include <QLoggingCategory>

#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcWatchPoll, "com.ardwent.halvern.watchpoll")

WatchPoll::WatchPoll(Scheduler& scheduler, std::function<bool()> watch, std::function<void()> look)
    : scheduler_(scheduler)
    , watch_(std::move(watch))
    , look_(std::move(look))
{
}

bool WatchPoll::isShortage(int error) { return error == EMFILE || error == ENOSPC || error == ENOMEM; }

void WatchPoll::start(const QString& what, int error)
{
    if (task_.isActive()) return;
    what_ = what;
    qCWarning(lcWatchPoll).noquote() << QStringLiteral("%1 cannot be watched (%2): looked at every %3 s instead")
                                            .arg(what, QString::fromLocal8Bit(std::strerror(error)))
                                            .arg(kInterval);
    task_ = scheduler_.every(kInterval, [this] {
        if (watch_()) {
            task_ = {};
            qCInfo(lcWatchPoll).noquote() << what_ << "can be watched again";
        }
        look_();
    });
}

void WatchPoll::stop() { task_ = {}; }
