#pragma once

#include "calendarreader/CalendarReaderWire.h"

#include <QList>
#include <QString>

#include <atomic>

// Runs one reading in the calendar reader (lumeva-calendar-reader), a program of its own, and
// waits for its answer on the calling thread: the app then never maps libical nor the ICU data
// its repeat rules load, and whatever a calendar's parse took goes back to the system with the
// reader. A reader that is cancelled, takes longer than kTimeout, crashes or answers what cannot
// be read is stopped; the records it gave before stand.
class CalendarReaderProcess final {
public:
    // Seconds a reading may take; its repeat steps are bounded, so this is for a reader stuck.
    static constexpr int kTimeout = 60;
    // What the answer to a reading of calendars of `textBytes` bytes in all may hold: each of
    // their texts once, in UTF-16, and for each calendar its kept occurrences' ids and times.
    static qint64 answerLimit(qint64 textBytes, qsizetype calendars);

    struct Outcome {
        QList<CalendarReaderWire::Record> records;  // in the request's order; fewer when `failure` says why
        bool started = true;                        // false: the reader could not be started
        QString failure;                            // empty when every calendar was answered
    };

    // The reader beside the app's program, or the one LUMEVA_CALENDAR_READER names.
    static QString defaultProgram();

    // `textBytes`: the size of the calendars' texts, before compression. Stops as soon as
    // `cancelled` is set, with the records had by then.
    static Outcome run(const QString& program, const CalendarReaderWire::Request& request, qint64 textBytes,
                       const std::atomic<bool>& cancelled);
};
