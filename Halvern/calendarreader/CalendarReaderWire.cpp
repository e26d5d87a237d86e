#include "calendarreader/CalendarReaderWire.h"

#include <QDataStream>
#include <QIODevice>
#include <QTimeZone>

#include <array>
#include <map>
#include <utility>

namespace CalendarReaderWire {

namespace {

// Both ends are built together; the version still pins how dates and times are written.
constexpr QDataStream::Version kVersion = QDataStream::Qt_6_4;
constexpr quint32 kRequestMark = 0x4c435231;  // "LCR1"

// An occurrence's texts, in the order they are written.
constexpr int kTextsPerOccurrence = 5;
template <typename Occurrence>
std::array<decltype(&std::declval<Occurrence&>().id), kTextsPerOccurrence> textsOf(Occurrence& o)
{
    return {&o.id, &o.summary, &o.url, &o.location, &o.description};
}

// The occurrences of one event share their texts, however long: each text is written once, in a
// table, and the occurrences name it by its place there. Texts are told apart by their data, not
// compared: a calendar's descriptions can be megabytes.
class TextTable {
public:
    quint32 add(const QString& text)
    {
        if (text.isEmpty()) return 0;
        const auto [place, added] = places_.try_emplace({text.constData(), text.size()}, quint32(texts_.size() + 1));
        if (added) texts_.append(text);
        return place->second;
    }
    // The table, its empty text left out.
    const QList<QString>& texts() const { return texts_; }

private:
    std::map<std::pair<const QChar*, qsizetype>, quint32> places_;
    QList<QString> texts_;
};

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
    quint32 textCount = 0;
    in >> textCount;
    if (in.status() != QDataStream::Ok || textCount > quint32(kTextsPerOccurrence * ICalendarReader::kMaxOccurrences))
        return false;
    QList<QString> texts{QString()};
    texts.reserve(textCount + 1);
    for (quint32 i = 0; i < textCount; ++i) {
        QString text;
        in >> text;
        if (in.status() != QDataStream::Ok) return false;
        texts.append(std::move(text));
    }
    in >> count;
    if (in.status() != QDataStream::Ok || count > quint32(ICalendarReader::kMaxOccurrences)) return false;
    content.occurrences.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        ICalendarOccurrence o;
        for (QString* text : textsOf(o)) {
            quint32 place = 0;
            in >> place;
            if (place >= quint32(texts.size())) return false;
            *text = texts[place];
        }
        in >> o.start >> o.end >> o.hasAttendees;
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
    TextTable table;
    QList<quint32> places;
    places.reserve(kTextsPerOccurrence * content.occurrences.size());
    for (const ICalendarOccurrence& o : content.occurrences)
        for (const QString* text : textsOf(o)) places.append(table.add(*text));
    out << quint32(table.texts().size());
    for (const QString& text : table.texts()) out << text;
    out << quint32(content.occurrences.size());
    for (qsizetype i = 0; i < content.occurrences.size(); ++i) {
        for (int t = 0; t < kTextsPerOccurrence; ++t) out << places[i * kTextsPerOccurrence + t];
        const ICalendarOccurrence& o = content.occurrences[i];
        out << o.start << o.end << o.hasAttendees;
    }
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
