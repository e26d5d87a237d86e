#include "calendarreader/ICalendarReader.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMap>
#include <QTimeZone>

#include <atomic>

namespace {

// A calendar file around the given events' lines.
QByteArray calendar(const QStringList& events, const QString& extra = {})
{
    QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Lumeva tests//EN\r\n") + extra;
    for (const QString& event : events)
        text += QStringLiteral("BEGIN:VEVENT\r\n") + event + QStringLiteral("END:VEVENT\r\n");
    text += QStringLiteral("END:VCALENDAR\r\n");
    return text.toUtf8();
}

QString lines(std::initializer_list<const char*> parts)
{
    QString text;
    for (const char* part : parts) text += QString::fromUtf8(part) + QStringLiteral("\r\n");
    return text;
}

QDateTime utc(int y, int m, int d, int h, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC); }

QStringList summaries(const ICalendarContent& content)
{
    QStringList out;
    for (const auto& o : content.occurrences) out << o.summary;
    return out;
}

QList<QDateTime> starts(const ICalendarContent& content)
{
    QList<QDateTime> out;
    for (const auto& o : content.occurrences) out << o.start.toUTC();
    return out;
}

// The tests' window: 2 March 2026, 09:30 to 4 March 09:30, UTC.
const QDateTime kFrom = utc(2026, 3, 2, 9, 30);
const QDateTime kTo = utc(2026, 3, 4, 9, 30);

}  // namespace

TEST(ICalendarReader, OverlapWithTheWindowDecidesAndAllDayEventsAreLeftOut)
{
    const QByteArray file = calendar({
        lines({"UID:ended-at-start", "SUMMARY:ended at the window's start", "DTSTART:20260302T090000Z",
               "DTEND:20260302T093000Z"}),
        lines({"UID:ended-10-min-ago", "SUMMARY:ended inside the look-back", "DTSTART:20260302T093000Z",
               "DTEND:20260302T095000Z"}),
        lines({"UID:yesterday", "SUMMARY:began yesterday, still running", "DTSTART:20260301T200000Z",
               "DTEND:20260303T080000Z"}),
        lines({"UID:at-end", "SUMMARY:starts at the window's end", "DTSTART:20260304T093000Z", "DURATION:PT1H"}),
        lines(
            {"UID:before-end", "SUMMARY:starts a minute before the end", "DTSTART:20260304T092900Z", "DURATION:PT30M"}),
        lines({"UID:all-day", "SUMMARY:all day", "DTSTART;VALUE=DATE:20260303", "DTEND;VALUE=DATE:20260304"}),
        lines({"UID:point", "SUMMARY:no end", "DTSTART:20260303T120000Z"}),
        lines({"UID:no-start", "SUMMARY:no start"}),
    });
    const auto content = ICalendarReader::read(file, kFrom, kTo);
    ASSERT_TRUE(content);
    EXPECT_EQ(summaries(*content), (QStringList{"ended inside the look-back", "began yesterday, still running",
                                                "starts a minute before the end", "no end"}));
    EXPECT_EQ(content->occurrences.at(3).end, content->occurrences.at(3).start);
    EXPECT_EQ(content->occurrences.at(0).id, "ended-10-min-ago");
}

TEST(ICalendarReader, WeeklyRepeatsSkipExcludedDatesAndTakeMovedInstances)
{
    const QByteArray file = calendar({
        lines({"UID:standup", "SUMMARY:Standup", "DTSTART:20260202T100000Z", "DTEND:20260202T101500Z",
               "RRULE:FREQ=WEEKLY;BYDAY=MO", "EXDATE:20260309T100000Z", "RDATE:20260304T160000Z"}),
        lines({"UID:standup", "RECURRENCE-ID:20260316T100000Z", "SUMMARY:Standup (moved)", "DTSTART:20260317T140000Z",
               "DTEND:20260317T141500Z"}),
        lines({"UID:standup", "RECURRENCE-ID:20260323T100000Z", "STATUS:CANCELLED", "SUMMARY:Standup",
               "DTSTART:20260323T100000Z", "DTEND:20260323T101500Z"}),
        lines({"UID:count", "SUMMARY:Three times", "DTSTART:20260302T120000Z", "DURATION:PT1H",
               "RRULE:FREQ=DAILY;COUNT=3"}),
    });
    const auto content = ICalendarReader::read(file, utc(2026, 3, 2, 0), utc(2026, 4, 1, 0));
    ASSERT_TRUE(content);
    EXPECT_EQ(starts(*content),
              (QList<QDateTime>{utc(2026, 3, 2, 10), utc(2026, 3, 4, 16), utc(2026, 3, 30, 10), utc(2026, 3, 17, 14),
                                utc(2026, 3, 2, 12), utc(2026, 3, 3, 12), utc(2026, 3, 4, 12)}));
    EXPECT_EQ(content->occurrences.at(3).summary, "Standup (moved)");
    // Every occurrence of a repeating event has an identifier of its own.
    QSet<QString> ids;
    for (const auto& o : content->occurrences) ids.insert(o.id);
    EXPECT_EQ(ids.size(), content->occurrences.size());
}

// Series that began years ago are read from the window on: their age costs nothing.
TEST(ICalendarReader, LongRunningSeriesReachTheWindow)
{
    const QByteArray file = calendar({
        lines({"UID:hourly", "SUMMARY:Hourly check-in", "DTSTART:20190107T090000Z", "DURATION:PT30M",
               "RRULE:FREQ=HOURLY"}),
        lines({"UID:every-7-min", "SUMMARY:Every seven minutes", "DTSTART:20190107T090300Z", "DURATION:PT1M",
               "RRULE:FREQ=MINUTELY;INTERVAL=7"}),
        lines({"UID:daily", "SUMMARY:Daily", "DTSTART;TZID=Europe/Berlin:20000103T093000",
               "DTEND;TZID=Europe/Berlin:20000103T094500", "RRULE:FREQ=DAILY"}),
        lines({"UID:weekly", "SUMMARY:Weekly", "DTSTART;TZID=America/New_York:20100111T040000",
               "DTEND;TZID=America/New_York:20100111T050000", "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TU,WE",
               "EXDATE;TZID=America/New_York:20260302T040000"}),
        lines({"UID:weekly", "RECURRENCE-ID;TZID=America/New_York:20260303T040000", "SUMMARY:Weekly (moved)",
               "DTSTART;TZID=America/New_York:20260303T060000", "DTEND;TZID=America/New_York:20260303T070000"}),
        lines({"UID:ended", "SUMMARY:Ended", "DTSTART:20190107T090000Z", "DURATION:PT30M",
               "RRULE:FREQ=HOURLY;UNTIL=20260302T080000Z"}),
    });
    QElapsedTimer timer;
    timer.start();
    const auto content = ICalendarReader::read(file, kFrom, kTo);
    const qint64 took = timer.elapsed();
    ASSERT_TRUE(content);
    QMap<QString, QList<QDateTime>> byEvent;
    for (const auto& o : content->occurrences) byEvent[o.summary] << o.start.toUTC();

    // Every hour on the hour; the 09:00 one ended as the window began.
    const QList<QDateTime> hourly = byEvent.value("Hourly check-in");
    ASSERT_EQ(hourly.size(), 48);
    EXPECT_EQ(hourly.first(), utc(2026, 3, 2, 10));
    EXPECT_EQ(hourly.last(), utc(2026, 3, 4, 9));
    // Seven-minute steps counted from the series' own start, not from the window's.
    const QList<QDateTime> sevens = byEvent.value("Every seven minutes");
    ASSERT_FALSE(sevens.isEmpty());
    for (const QDateTime& start : sevens)
        EXPECT_EQ(utc(2019, 1, 7, 9, 3).secsTo(start) % 420, 0) << start.toString().toStdString();
    EXPECT_LT(kFrom.secsTo(sevens.first().addSecs(60)), 420);
    // 09:30 in Berlin is 08:30 UTC in March.
    EXPECT_EQ(byEvent.value("Daily"), (QList<QDateTime>{utc(2026, 3, 3, 8, 30), utc(2026, 3, 4, 8, 30)}));
    // Every other week from 11 January 2010 holds the week of 2 March 2026: Monday excluded,
    // Tuesday moved to 06:00, Wednesday at 04:00 (09:00 UTC, before the summer time).
    EXPECT_EQ(byEvent.value("Weekly"), (QList<QDateTime>{utc(2026, 3, 4, 9)}));
    EXPECT_EQ(byEvent.value("Weekly (moved)"), (QList<QDateTime>{utc(2026, 3, 3, 11)}));
    EXPECT_FALSE(byEvent.contains("Ended"));
    EXPECT_LT(took, 1000);
}

TEST(ICalendarReader, ZonedTimesFollowTheirZoneAcrossTheSummerTimeChange)
{
    // Berlin moves to summer time on 29 March 2026: a 09:00 meeting is 08:00 UTC before, 07:00 after.
    const QByteArray systemZone = calendar({
        lines({"UID:weekly", "SUMMARY:Planning", "DTSTART;TZID=Europe/Berlin:20260326T090000",
               "DTEND;TZID=Europe/Berlin:20260326T100000", "RRULE:FREQ=DAILY;COUNT=5"}),
        lines({"UID:dst-day", "SUMMARY:On the day", "DTSTART;TZID=Europe/Berlin:20260329T013000",
               "DTEND;TZID=Europe/Berlin:20260329T040000"}),
    });
    const auto content = ICalendarReader::read(systemZone, utc(2026, 3, 26, 0), utc(2026, 3, 31, 0));
    ASSERT_TRUE(content);
    EXPECT_EQ(starts(*content), (QList<QDateTime>{utc(2026, 3, 26, 8), utc(2026, 3, 27, 8), utc(2026, 3, 28, 8),
                                                  utc(2026, 3, 29, 7), utc(2026, 3, 30, 7), utc(2026, 3, 29, 0, 30)}));
    // 01:30 CET to 04:00 CEST is one and a half hours.
    EXPECT_EQ(content->occurrences.back().start.secsTo(content->occurrences.back().end), 5400);

    // The file's own zone wins over a system zone of the same name.
    const QString ownZone =
        lines({"BEGIN:VTIMEZONE", "TZID:Europe/Berlin", "BEGIN:STANDARD", "DTSTART:19700101T000000",
               "TZOFFSETFROM:+0530", "TZOFFSETTO:+0530", "TZNAME:ODD", "END:STANDARD", "END:VTIMEZONE"});
    const auto own = ICalendarReader::read(
        calendar({lines({"UID:own", "SUMMARY:own", "DTSTART;TZID=Europe/Berlin:20260303T120000", "DURATION:PT1H"})},
                 ownZone),
        kFrom, kTo);
    ASSERT_TRUE(own);
    EXPECT_EQ(starts(*own), (QList<QDateTime>{utc(2026, 3, 3, 6, 30)}));
}

TEST(ICalendarReader, FloatingTimesAreLocalAndUnknownZonesFloat)
{
    const QByteArray file = calendar({
        lines({"UID:floating", "SUMMARY:floating", "DTSTART:20260303T120000", "DURATION:PT1H"}),
        lines({"UID:unknown", "SUMMARY:unknown zone", "DTSTART;TZID=Nowhere/Special:20260303T130000", "DURATION:PT1H"}),
    });
    const auto content = ICalendarReader::read(file, kFrom.toLocalTime(), kTo.toLocalTime());
    ASSERT_TRUE(content);
    ASSERT_EQ(content->occurrences.size(), 2);
    EXPECT_EQ(content->occurrences.at(0).start, QDateTime(QDate(2026, 3, 3), QTime(12, 0)));
    EXPECT_EQ(content->occurrences.at(1).start, QDateTime(QDate(2026, 3, 3), QTime(13, 0)));
}

TEST(ICalendarReader, ReadsTheFieldsTheIslandShows)
{
    const QByteArray file = calendar(
        {lines({"UID:abc@example.org", "SUMMARY:Design review", "DTSTART:20260303T120000Z", "DURATION:PT45M",
                "URL:https://example.com/agenda", "LOCATION:Room 4\\, floor 2",
                "DESCRIPTION:Join: https://acme.zoom.us/j/1\\nThanks", "ATTENDEE;CN=Ann:mailto:ann@example.org"}),
         lines({"DTSTART:20260303T130000Z", "DURATION:PT15M"})},
        lines({"X-WR-CALNAME:Team", "X-APPLE-CALENDAR-COLOR:#FF0000"}));
    const auto content = ICalendarReader::read(file, kFrom, kTo);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->name, "Team");
    EXPECT_EQ(content->color, (ColorComponents{1, 0, 0, 1}));
    ASSERT_EQ(content->occurrences.size(), 2);
    const ICalendarOccurrence& review = content->occurrences.at(0);
    EXPECT_EQ(review.id, "abc@example.org");
    EXPECT_EQ(review.url, "https://example.com/agenda");
    EXPECT_EQ(review.location, "Room 4, floor 2");
    EXPECT_EQ(review.description, "Join: https://acme.zoom.us/j/1\nThanks");
    EXPECT_TRUE(review.hasAttendees);
    EXPECT_TRUE(content->occurrences.at(1).id.isEmpty());
    EXPECT_TRUE(content->occurrences.at(1).summary.isEmpty());
    EXPECT_FALSE(content->occurrences.at(1).hasAttendees);
}

TEST(ICalendarReader, MalformedInputIsRefusedOrSkipped)
{
    for (const char* text : {"", "not a calendar", "BEGIN:VEVENT\r\nDTSTART:20260303T120000Z\r\nEND:VEVENT\r\n"})
        EXPECT_FALSE(ICalendarReader::read(text, kFrom, kTo)) << text;

    const QByteArray file = calendar({
        lines({"UID:bad-date", "SUMMARY:bad", "DTSTART:2026-03-03 12:00"}),
        lines({"UID:bad-rule", "SUMMARY:bad rule", "DTSTART:20260303T100000Z", "RRULE:FREQ=SOMETIMES"}),
        lines({"UID:good", "SUMMARY:good", "DTSTART:20260303T110000Z", "DURATION:PT1H"}),
    });
    const auto content = ICalendarReader::read(file, kFrom, kTo);
    ASSERT_TRUE(content);
    EXPECT_TRUE(summaries(*content).contains("good"));
}

// A small file whose rules ask for millions of occurrences: `count` events of `rule`, each
// starting a second after the one before it, behind one ordinary event running at the window's
// start.
QByteArray repeatBomb(int count, const char* rule, const char* firstStart)
{
    QStringList events{lines({"UID:first", "SUMMARY:first", "DTSTART:20260302T092000Z", "DURATION:PT20M"})};
    QDateTime start = QDateTime::fromString(QString::fromLatin1(firstStart), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    start.setTimeZone(QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        events << QStringLiteral("UID:bomb-%1\r\nSUMMARY:bomb\r\nDTSTART:%2\r\nDURATION:PT30S\r\nRRULE:%3\r\n")
                      .arg(i)
                      .arg(start.addSecs(i % 3600).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")),
                           QString::fromLatin1(rule));
    }
    return calendar(events);
}

TEST(ICalendarReader, RepeatBombsCostBoundedWorkAndKeepTheEarliestOccurrences)
{
    const struct {
        const char* name;
        int events;
        const char* rule;
        const char* firstStart;
        bool cutShort;
    } cases[] = {
        {"1,000 events every minute", 1000, "FREQ=MINUTELY", "20260301T000000Z", false},
        {"20,000 events every second", 20000, "FREQ=SECONDLY", "20260301T000000Z", false},
        {"counted series walked from their first start", 500, "FREQ=SECONDLY;COUNT=100000000", "20000101T000000Z",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ICalendarBudget budget{10 * ICalendarReader::kMaxStepsPerFile, nullptr};
        const auto content = ICalendarReader::read(repeatBomb(c.events, c.rule, c.firstStart), kFrom, kTo, &budget);
        ASSERT_TRUE(content);
        EXPECT_GE(budget.steps, 9 * ICalendarReader::kMaxStepsPerFile);
        EXPECT_EQ(content->cutShort, c.cutShort);
        EXPECT_LE(content->occurrences.size(), ICalendarReader::kMaxOccurrences);
        EXPECT_TRUE(summaries(*content).contains("first"));
        if (c.cutShort) continue;
        // The earliest are kept, and the reader says where the list stops being whole.
        ASSERT_EQ(content->occurrences.size(), ICalendarReader::kMaxOccurrences);
        ASSERT_TRUE(content->completeBefore.isValid());
        EXPECT_LT(content->completeBefore, kFrom.addSecs(300));
        for (const ICalendarOccurrence& o : content->occurrences) {
            EXPECT_LE(o.start, content->completeBefore);
            EXPECT_GT(o.end, kFrom);
        }
    }
}

TEST(ICalendarReader, ASharedBudgetEndsTheReadingOfEveryFileAndACancelStopsIt)
{
    const QByteArray bomb = repeatBomb(300, "FREQ=SECONDLY;COUNT=100000000", "20000101T000000Z");
    ICalendarBudget budget{ICalendarReader::kMaxStepsPerFile + 10, nullptr};
    EXPECT_TRUE(ICalendarReader::read(bomb, kFrom, kTo, &budget)->cutShort);
    EXPECT_EQ(budget.steps, 10);
    EXPECT_TRUE(ICalendarReader::read(bomb, kFrom, kTo, &budget)->cutShort);
    EXPECT_LE(budget.steps, 0);

    std::atomic<bool> cancelled{true};
    ICalendarBudget stopped{ICalendarReader::kMaxStepsPerFile, &cancelled};
    const auto content = ICalendarReader::read(bomb, kFrom, kTo, &stopped);
    EXPECT_TRUE(content->cutShort);
    EXPECT_EQ(stopped.steps, ICalendarReader::kMaxStepsPerFile);
}

// Every occurrence's id holds its event's UID: one of megabytes would be copied into each.
TEST(ICalendarReader, AnOverlongUidIsDigestedInTheIds)
{
    const auto read = [](const QString& uid) {
        return ICalendarReader::read(calendar({QStringLiteral("UID:%1\r\nSUMMARY:s\r\nDTSTART:20260302T100000Z\r\n"
                                                              "DURATION:PT5M\r\nRRULE:FREQ=HOURLY\r\n")
                                                   .arg(uid)}),
                                     kFrom, kTo);
    };
    const QString longUid(200'000, u'u');
    const auto content = read(longUid);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->occurrences.size(), 48);
    QSet<QString> ids;
    for (const ICalendarOccurrence& o : content->occurrences) {
        EXPECT_LT(o.id.size(), 100);
        EXPECT_TRUE(o.id.startsWith("sha256:")) << o.id.toStdString();
        ids << o.id;
    }
    EXPECT_EQ(ids.size(), 48) << "still one id per occurrence";
    EXPECT_EQ(read(longUid)->occurrences.first().id, content->occurrences.first().id) << "the same on every read";
    EXPECT_NE(read(longUid + u'v')->occurrences.first().id, content->occurrences.first().id);
    const QString longest(ICalendarReader::kMaxUidLength, u'u');
    EXPECT_TRUE(read(longest)->occurrences.first().id.startsWith(longest)) << "a UID within the limit is kept";
}
