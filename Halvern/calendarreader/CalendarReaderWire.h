#pragma once

#include "calendarreader/ICalendarReader.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <optional>

// What the app and its calendar reader say to each other, one reading per run of the reader.
// The app writes a request on the reader's standard input and closes it; the reader answers on
// its standard output with one record per calendar, in the request's order, each as soon as it
// is read, and ends.
namespace CalendarReaderWire {

struct Request {
    QDateTime from;
    QDateTime to;
    qint64 steps = 0;             // the repeat steps the reading's calendars may take together
    QList<QByteArray> calendars;  // each calendar's text, compressed with qCompress
};

struct Record {
    std::optional<ICalendarContent> content;  // none: not a calendar
    bool spent = false;                       // the reading's steps had run out when it was done

    bool operator==(const Record&) const = default;
};

QByteArray encode(const Request& request);
// None for bytes that are not one whole request.
std::optional<Request> decodeRequest(const QByteArray& bytes);

QByteArray encode(const Record& record);
// The whole records at the start of `bytes`, at most `most` of them: decoding stops at the first
// that is cut short or does not hold what a reading gives (more occurrences than are kept, an
// occurrence that ends before it starts). `whole` tells whether every byte was a record.
QList<Record> decodeRecords(const QByteArray& bytes, qsizetype most, bool* whole = nullptr);

}  // namespace CalendarReaderWire
