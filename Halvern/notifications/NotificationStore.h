#pragma once

#include "notifications/CapturedBanner.h"

#include <functional>

// The desktop's own record of the notifications it delivered, read as the notification backend
// in place of the banner observer while it can be read: each new notification is reported
// once. This desktop keeps no such record (`UnavailableNotificationStore`).
class NotificationStore {
public:
    virtual ~NotificationStore() = default;

    // Receives each new notification, oldest first.
    std::function<void(const CapturedBanner&)> onNotification;

    // Begins reading from now; nothing while already reading.
    virtual void start() = 0;
    // Stops reading; what was read stays read.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Whether there is a record to read at all (it may still be unreadable).
    virtual bool hasDatabase() const = 0;
    // Whether the record can be opened and read now.
    virtual bool canReadDatabase() const = 0;
};

// The store of a desktop that keeps no record of delivered notifications: it never has one to
// read and never reports anything, started or not.
class UnavailableNotificationStore final : public NotificationStore {
public:
    void start() override { running_ = true; }
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }
    bool hasDatabase() const override { return false; }
    bool canReadDatabase() const override { return false; }

private:
    bool running_ = false;
};
