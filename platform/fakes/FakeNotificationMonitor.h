#pragma once

#include "platform/NotificationMonitor.h"

// A monitor the test plays: it listens at once unless told to refuse.
class FakeNotificationMonitor final : public NotificationMonitor {
    Q_OBJECT
public:
    using NotificationMonitor::NotificationMonitor;

    bool refuses = false;  // the next starts fail
    int starts = 0;        // start() calls that opened or retried

    void start() override
    {
        if (state_ == State::opening || state_ == State::listening) return;
        ++starts;
        state_ = refuses ? State::failed : State::listening;
        emit stateChanged();
    }
    void stop() override { state_ = State::stopped; }
    State state() const override { return state_; }

    // A program posts; heard only while listening.
    void post(const PostedNotification& notification)
    {
        if (state_ == State::listening) emit posted(notification);
    }
    // The server answers the post `call` with `id`.
    void answer(const QString& call, quint32 id)
    {
        if (state_ == State::listening) emit answered(call, id);
    }
    // The bus drops the connection.
    void drop()
    {
        state_ = State::failed;
        emit stateChanged();
    }

private:
    State state_ = State::stopped;
};
