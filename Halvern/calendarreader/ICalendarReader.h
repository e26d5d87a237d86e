#pragma once

#include "calendarreader/CalendarColor.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <optional>

// One timed occurrence of an event in an iCalendar file, as the file writes it.
struct ICalendarOccurrence {
    // The event's UID (a digest of one too long), with the occurrence's start for repeating events;
    // empty without a UID.
    QString id;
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
    // Every occurrence that starts before this instant is listed; those from it on may have been
    // left out to keep the earliest. Invalid when none was.
    QDateTime completeBefore;
    bool cutShort = false;  // the work allowed ran out before every event was read

    bool operator==(const ICalendarContent&) const = default;
};

// The work one reading of several files may do together, and the flag that ends it early.
struct ICalendarBudget {
    qint64 steps = 0;                              // repeat steps left
    const std::atomic<bool>* cancelled = nullptr;  // set from another thread to stop
};

// Reads iCalendar text and lists the timed occurrences that overlap [from, to): repeat rules,
// extra dates and excluded dates are expanded, an instance written for one occurrence
// (RECURRENCE-ID) replaces it, and a cancelled instance removes it. Times with a TZID take
// the file's VTIMEZONE, else the system's zone of that name; floating times are local time.
// All-day events are left out. Nothing when the text is not a calendar; an event that cannot be
// read is skipped.
// Whatever the rules say, the work and what is kept are bounded: expansion stops at `to`, after
// kMaxRepeatSteps steps of one rule and kMaxStepsPerFile of the whole file (and when `budget`,
// shared by the files of one reading, runs out or is cancelled); at most
// kMaxOccurrencesPerEvent of one event and kMaxOccurrences of the file are kept, the earliest.
class ICalendarReader {
public:
    static constexpr int kMaxRepeatSteps = 50'000;
    static constexpr qint64 kMaxStepsPerFile = 200'000;
    static constexpr int kMaxOccurrencesPerEvent = 500;
    static constexpr int kMaxOccurrences = 1024;
    // Longer UIDs are replaced by a digest of them in the occurrences' ids.
    static constexpr int kMaxUidLength = 1024;

    static std::optional<ICalendarContent> read(const QByteArray& text, const QDateTime& from, const QDateTime& to,
                                                ICalendarBudget* budget = nullptr);
};
