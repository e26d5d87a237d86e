#pragma once

#include "foundation/Scheduler.h"
#include "notifications/CapturedBanner.h"

#include <QObject>

#include <functional>

// The notification backend that reads the system's notification database. This platform has
// no such database, so it can never be read and the banner observer stays in charge.
class NotificationDBReader final : public QObject {
    Q_OBJECT

public:
    explicit NotificationDBReader(Scheduler& scheduler, QObject* parent = nullptr);

    // Receives each new notification.
    std::function<void(const CapturedBanner&)> onNotification;

    void start();
    void stop();
    bool isRunning() const { return running_; }

    // Whether the notification database can be opened and queried now.
    bool canReadDatabase() const { return false; }

private:
    Scheduler& scheduler_;  // the poll timer runs on it
    bool running_ = false;
};
