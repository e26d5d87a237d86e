#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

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

// Turns a calendar's events, as a server hands them over in iCalendar text, into their timed
// occurrences in a window: repeat rules, extra and excluded dates and instances written on their
// own. The server's backend leaves that work to its owner.
class CalendarExpander {
public:
    using Done = std::function<void(std::optional<QList<ServerCalendarEvent>>)>;

    virtual ~CalendarExpander() = default;
    // Calls `done` on this thread with the timed occurrences overlapping [from, to) of `text` (one
    // VCALENDAR holding the events and the zones they name), in start order; with none when the
    // text could not be read. `done` is dropped when the expander goes first.
    virtual void expand(const QByteArray& text, const QDateTime& from, const QDateTime& to, Done done) = 0;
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

    // The desktop's calendar server on the session bus; `expander` outlives it.
    static std::unique_ptr<CalendarServer> create(CalendarExpander& expander);

signals:
    // The state, a calendar or its occurrences changed.
    void changed();
};
