#include "calendarreader/CalendarReaderWire.h"

#include <QDataStream>
#include <QIODevice>
#include <QTimeZone>

namespace CalendarReaderWire {

namespace {

// Both ends are built together; the version still pins how dates and times are written.
constexpr QDataStream::Version kVersion = QDataStream::Qt_6_4;
constexpr quint32 kRequestMark = 0x4c435231;  // "LCR1"

QDataStream& operator<<(QDataStream& out, const ICalendarOccurrence& o)
{
    return out << o.id << o.summary << o.start << o.end << o.url << o.location << o.description << o.hasAttendees;
}

QDataStream& operator>>(QDataStream& in, ICalendarOccurrence& o)
{
    return in >> o.id >> o.summary >> o.start >> o.end >> o.url >> o.location >> o.description >> o.hasAttendees;
}

// A time the parser could have given: invalid, or an instant in a zone that is known here.
bool isInstant(const QDateTime& time)
{
    return !time.isValid() || time.timeSpec() != Qt::TimeZone || time.timeZone().isValid();
}

bool readContent(QDataStream& in, ICalendarContent& content)
{
    bool hasColor = false;
    quint32 count = 0;
    in >> content.name >> hasColor;
    if (hasColor) {
        ColorComponents color{};
        for (double& component : color) {
            in >> component;
            if (!(component >= 0 && component <= 1)) return false;
        }
        content.color = color;
    }
    in >> count;
    if (in.status() != QDataStream::Ok || count > quint32(ICalendarReader::kMaxOccurrences)) return false;
    content.occurrences.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        ICalendarOccurrence o;
        in >> o;
        if (in.status() != QDataStream::Ok || !o.start.isValid() || !o.end.isValid() || !isInstant(o.start) ||
            !isInstant(o.end) || o.end < o.start)
            return false;
        content.occurrences.append(std::move(o));
    }
    in >> content.completeBefore >> content.cutShort;
    return in.status() == QDataStream::Ok && isInstant(content.completeBefore);
}

}  // namespace

QByteArray encode(const Request& request)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kVersion);
    out << kRequestMark << request.from << request.to << request.steps << quint32(request.calendars.size());
    for (const QByteArray& calendar : request.calendars) out << calendar;
    return bytes;
}

std::optional<Request> decodeRequest(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(kVersion);
    quint32 mark = 0;
    quint32 count = 0;
    Request request;
    in >> mark >> request.from >> request.to >> request.steps >> count;
    if (in.status() != QDataStream::Ok || mark != kRequestMark) return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        QByteArray calendar;
        in >> calendar;
        if (in.status() != QDataStream::Ok) return std::nullopt;
        request.calendars.append(std::move(calendar));
    }
    if (!in.atEnd()) return std::nullopt;
    return request;
}

QByteArray encode(const Record& record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kVersion);
    out << bool(record.content) << record.spent;
    if (!record.content) return bytes;
    const ICalendarContent& content = *record.content;
    out << content.name << bool(content.color);
    if (content.color)
        for (double component : *content.color) out << component;
    out << quint32(content.occurrences.size());
    for (const ICalendarOccurrence& o : content.occurrences) out << o;
    out << content.completeBefore << content.cutShort;
    return bytes;
}

QList<Record> decodeRecords(const QByteArray& bytes, qsizetype most, bool* whole)
{
    QDataStream in(bytes);
    in.setVersion(kVersion);
    QList<Record> records;
    bool malformed = false;
    while (!in.atEnd() && records.size() < most) {
        Record record;
        bool isCalendar = false;
        in >> isCalendar >> record.spent;
        if (isCalendar) {
            record.content.emplace();
            if (!readContent(in, *record.content)) {
                malformed = true;
                break;
            }
        }
        if (in.status() != QDataStream::Ok) {
            malformed = true;
            break;
        }
        records.append(std::move(record));
    }
    if (whole) *whole = !malformed && in.atEnd();
    return records;
}

}  // namespace CalendarReaderWire
