#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// One timed occurrence of an event, as the calendar server expanded it.
struct ServerCalendarEvent {
    QString id;  // the event's UID with the occurrence's start
    QString summary;
    QDateTime start;
    QDateTime end;  // never before the start
    QString url;
    QString location;
    QString description;
    bool hasAttendees = false;

    friend bool operator==(const ServerCalendarEvent&, const ServerCalendarEvent&) = default;
};

// One enabled event calendar of the user's calendar server (local, CalDAV, Google, Exchange…).
struct ServerCalendar {
    QString id;                         // the calendar's source uid
    QString title;                      // its display name
    QString account;                    // the account it belongs to; empty when none
    QColor color;                       // invalid when it has none
    QList<ServerCalendarEvent> events;  // in the followed window, in start order

    friend bool operator==(const ServerCalendar&, const ServerCalendar&) = default;
};

// The desktop's calendar server: every enabled event calendar it knows, with the occurrences in
// a window of time, followed through its change reports. All on the GUI thread.
class CalendarServer : public QObject {
    Q_OBJECT
public:
    enum class State {
        stopped,      // not asked to follow
        connecting,   // asked; the server has not answered yet
        ready,        // the server answered: `calendars()` is what it holds
        unavailable,  // no server here, or it refused
    };

    using QObject::QObject;

    // Follows the occurrences overlapping [from, to); a window inside the one followed already
    // changes nothing, so callers may pass a moving window as often as they like.
    virtual void follow(const QDateTime& from, const QDateTime& to) = 0;
    // Ends following; nothing is reported once it returns.
    virtual void stop() = 0;
    virtual State state() const = 0;
    // In the server's order; empty unless ready.
    virtual QList<ServerCalendar> calendars() const = 0;

    // The desktop's calendar server on the session bus.
    static std::unique_ptr<CalendarServer> create();

signals:
    // The state, a calendar or its occurrences changed.
    void changed();
};
