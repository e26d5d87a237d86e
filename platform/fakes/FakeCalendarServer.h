#pragma once

#include "platform/CalendarServer.h"

// A calendar server the test plays: it answers at once unless told it is absent or to wait.
class FakeCalendarServer final : public CalendarServer {
    Q_OBJECT
public:
    using CalendarServer::CalendarServer;

    bool absent = false;        // the next follow finds no server
    bool answersLater = false;  // the next follow connects, and `answer()` completes it
    QDateTime followedFrom;
    QDateTime followedTo;

    void follow(const QDateTime& from, const QDateTime& to) override
    {
        followedFrom = from;
        followedTo = to;
        if (state_ == State::ready || state_ == State::connecting) return;
        if (answersLater) {
            state_ = State::connecting;
            return;
        }
        answer();
    }
    // The server answers the follow it was asked for.
    void answer()
    {
        state_ = absent ? State::unavailable : State::ready;
        emit changed();
    }
    void stop() override { state_ = State::stopped; }
    State state() const override { return state_; }
    QList<ServerCalendar> calendars() const override
    {
        return state_ == State::ready ? calendars_ : QList<ServerCalendar>{};
    }

    // The server's calendars change; reported while ready.
    void setCalendars(const QList<ServerCalendar>& calendars)
    {
        calendars_ = calendars;
        if (state_ == State::ready) emit changed();
    }
    // The server goes away.
    void vanish()
    {
        state_ = State::unavailable;
        emit changed();
    }

private:
    State state_ = State::stopped;
    QList<ServerCalendar> calendars_;
};
