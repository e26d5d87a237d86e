#pragma once

#include "calendar/CalendarEventItem.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class CalendarService;

// Whether the event runs at `now`: it has started and not yet ended.
bool isInProgress(const CalendarEventItem& event, const QDateTime& now);

// Whole minutes until the event starts, rounded up; 0 once its start has passed.
int minutesUntilStart(const CalendarEventItem& event, const QDateTime& now);
// "Now" while the event runs, else "in 5m".
QString meetingLeadText(const CalendarEventItem& event, const QDateTime& now);

// ---- What the calendar card writes --------------------------------------------------------------

// The imminent meeting's status: "Now · ends 3:30 PM" while it runs, else "Starting now" within
// its last minute (and after it ended), else "in 5 min · 3:00 PM". Times in the locale's short form.
QString calendarStatusLine(const CalendarEventItem& event, const QDateTime& now);
// A listed event's time: "Now · ends 3:30 PM" while it runs, else its range "3:00 PM – 3:30 PM",
// after "Tomorrow · " or the full weekday and " · " when it does not start today.
QString calendarTimeLine(const CalendarEventItem& event, const QDateTime& now);

// What the card shows for the service's state at `now`.
struct CalendarBoardPlan {
    enum class Kind { accessPrompt, noEvents, board };
    Kind kind = Kind::accessPrompt;
    std::optional<CalendarEventItem> hero;  // the imminent meeting
    QList<CalendarEventItem> rows;          // every other event, in list order
    bool scrolls = false;                   // five rows or more scroll inside a fixed height

    bool operator==(const CalendarBoardPlan&) const = default;
};
CalendarBoardPlan calendarBoardPlan(const CalendarService& service, const QDateTime& now);

// ---- What the home board's next event says ------------------------------------------------------

// When the event happens, as the home board says it at `now`: "Now · until 3:30 PM" while it
// runs, "in 12 min · 3:30 PM" within the hour, else its start time, with "Tomorrow" or the
// weekday when it is not today. Times in the locale's short form.
QString upNextTimeLine(const CalendarEventItem& event, const QDateTime& now);
// The event's calendar colour, opaque; a dimmed white when the calendar gave none (all zero).
QColor upNextDotColor(const CalendarEventItem& event);
