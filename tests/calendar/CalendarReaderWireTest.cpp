#include "calendarreader/CalendarReaderWire.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

ICalendarOccurrence occurrence(const QString& id, const QDateTime& start, qint64 seconds)
{
    return {id,       "Stand-up " + id,  start, start.addSecs(seconds), "https://meet.example/x",
            "Room 1", "Dial in: +1 555", true};
}

CalendarReaderWire::Record calendarRecord()
{
    const QDateTime utc(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    ICalendarContent content;
    content.name = "Work — ünïcode";
    content.color = ColorComponents{1, 0.5, 0, 1};
    // The times as the parser gives them: in UTC, in local time for floating ones, in a zone.
    content.occurrences = {occurrence("a#1", utc, 1800), occurrence({}, QDateTime(QDate(2026, 3, 2), QTime(11, 0)), 0),
                           occurrence("c", QDateTime(QDate(2026, 3, 3), QTime(8, 0), QTimeZone("Europe/Berlin")), 60)};
    content.completeBefore = utc.addDays(1);
    content.cutShort = true;
    return {content, true};
}

}  // namespace

TEST(CalendarReaderWire, RequestsAndRecordsComeBackAsTheyWereSent)
{
    const CalendarReaderWire::Request request{QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC),
                                              QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC),
                                              500'000,
                                              {qCompress("BEGIN:VCALENDAR"), QByteArray()}};
    const auto decoded = CalendarReaderWire::decodeRequest(CalendarReaderWire::encode(request));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->from, request.from);
    EXPECT_EQ(decoded->to, request.to);
    EXPECT_EQ(decoded->steps, request.steps);
    EXPECT_EQ(decoded->calendars, request.calendars);

    const QList<CalendarReaderWire::Record> records{calendarRecord(), {}, {ICalendarContent{}, false}};
    QByteArray bytes;
    for (const auto& record : records) bytes += CalendarReaderWire::encode(record);
    bool whole = false;
    const QList<CalendarReaderWire::Record> back = CalendarReaderWire::decodeRecords(bytes, 3, &whole);
    EXPECT_TRUE(whole);
    ASSERT_EQ(back, records);
    EXPECT_EQ(back[0].content->occurrences[2].start.timeZone().id(), "Europe/Berlin");
    EXPECT_EQ(back[0].content->occurrences[1].start.timeSpec(), Qt::LocalTime);
}

// What a reader that ended early or went wrong said: the whole records before it stand.
TEST(CalendarReaderWire, DecodingStopsAtTheFirstRecordThatIsCutShortOrCannotBe)
{
    const QByteArray good = CalendarReaderWire::encode(calendarRecord());
    CalendarReaderWire::Record tooMany = calendarRecord();
    tooMany.content->occurrences =
        QList<ICalendarOccurrence>(ICalendarReader::kMaxOccurrences + 1, tooMany.content->occurrences.first());
    CalendarReaderWire::Record endsFirst = calendarRecord();
    std::swap(endsFirst.content->occurrences[0].start, endsFirst.content->occurrences[0].end);
    CalendarReaderWire::Record noColour = calendarRecord();
    noColour.content->color = ColorComponents{2, 0, 0, 1};

    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype most;
        qsizetype records;
        bool whole;
    };
    const Case cases[] = {
        {"two whole", good + good, 2, 2, true},
        {"cut short", good + good.left(good.size() - 3), 2, 1, false},
        {"more than asked", good + good, 1, 1, false},
        {"too many occurrences", good + CalendarReaderWire::encode(tooMany), 2, 1, false},
        {"an end before its start", good + CalendarReaderWire::encode(endsFirst), 2, 1, false},
        {"a colour out of range", CalendarReaderWire::encode(noColour), 1, 0, false},
        {"nothing", {}, 1, 0, true},
    };
    for (const Case& c : cases) {
        bool whole = !c.whole;
        EXPECT_EQ(CalendarReaderWire::decodeRecords(c.bytes, c.most, &whole).size(), c.records) << c.name;
        EXPECT_EQ(whole, c.whole) << c.name;
    }
    EXPECT_FALSE(CalendarReaderWire::decodeRequest(good)) << "not a request";
    const QByteArray request = CalendarReaderWire::encode(CalendarReaderWire::Request{{}, {}, 1, {"x"}});
    EXPECT_FALSE(CalendarReaderWire::decodeRequest(request.left(request.size() - 1)));
    EXPECT_FALSE(CalendarReaderWire::decodeRequest(request + "x"));
}

// A series' long description, as invitations carry them: read once for all its occurrences, and
// sent once for all of them.
TEST(CalendarReaderWire, AnEventsLongTextIsReadAndSentOnceForAllItsOccurrences)
{
    const QString description(100'000, u'x');
    const QByteArray text = QStringLiteral(
                                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Lumeva tests//EN\r\n"
                                "BEGIN:VEVENT\r\nUID:series\r\nSUMMARY:Stand-up\r\n"
                                "DTSTART:20260301T000000Z\r\nDURATION:PT5M\r\nRRULE:FREQ=MINUTELY;INTERVAL=10\r\n"
                                "DESCRIPTION:%1\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
                                .arg(description)
                                .toUtf8();
    const QDateTime from(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    const auto content = ICalendarReader::read(text, from, from.addDays(2));
    ASSERT_TRUE(content);
    ASSERT_EQ(content->occurrences.size(), 288);
    const auto sharesTheFirst = [](const QList<ICalendarOccurrence>& occurrences) {
        return std::all_of(occurrences.begin(), occurrences.end(), [&](const ICalendarOccurrence& o) {
            return o.description.constData() == occurrences.first().description.constData();
        });
    };
    EXPECT_TRUE(sharesTheFirst(content->occurrences));

    const QByteArray bytes = CalendarReaderWire::encode(CalendarReaderWire::Record{content, false});
    EXPECT_LT(bytes.size(), 2 * description.size() + 100'000) << "one description, and the occurrences' own";
    const QList<CalendarReaderWire::Record> back = CalendarReaderWire::decodeRecords(bytes, 1);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].content, content);
    EXPECT_TRUE(sharesTheFirst(back[0].content->occurrences));
}
