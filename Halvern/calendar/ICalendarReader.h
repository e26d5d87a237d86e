#pragma once

#include "calendar/CalendarEventItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One timed occurrence of an event in an iCalendar file, as the file writes it.
struct ICalendarOccurrence {
    QString id;  // the event's UID, with the occurrence's start for repeating events; empty without a UID
    QString summary;
    QDateTime start;
    QDateTime end;  // never before the start
    QString url;
    QString location;
    QString description;
    bool hasAttendees = false;

    bool operator==(const ICalendarOccurrence&) const = default;
};

// What an iCalendar file holds for a window of time.
struct ICalendarContent {
    QString name;                            // X-WR-CALNAME, empty when absent
    std::optional<ColorComponents> color;    // the calendar's colour when the file gives one as "#rrggbb"
    QList<ICalendarOccurrence> occurrences;  // in the file's order, repeats in time order
};

// Reads iCalendar text and lists the timed occurrences that overlap [from, to): repeat rules,
// extra dates and excluded dates are expanded, an instance written for one occurrence
// (RECURRENCE-ID) replaces it, and a cancelled instance removes it. Times with a TZID take
// the file's VTIMEZONE, else the system's zone of that name; floating times are local time.
// All-day events are left out. Expansion stops at `to` and after kMaxRepeatSteps steps of one
// rule. Nothing when the text is not a calendar; an event that cannot be read is skipped.
class ICalendarReader {
public:
    static constexpr int kMaxRepeatSteps = 50'000;
    static constexpr int kMaxOccurrencesPerEvent = 500;

    static std::optional<ICalendarContent> read(const QByteArray& text, const QDateTime& from, const QDateTime& to);
};
