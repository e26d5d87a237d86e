#include "calendar/ServerCalendarExpander.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// How long a test waits at most for the reader: a bound that tells a hang from a reading, not a
// budget (a loaded machine or a sanitized build is slow).
constexpr int kReadingBoundMs = 60000;

// A server calendar's text: a zone of the server's own (five hours ahead of UTC, with no name
// any system knows) and a daily meeting in it that began yesterday at 10:00 there.
QByteArray calendarText(const QDate& yesterday)
{
    const QByteArray day = yesterday.toString("yyyyMMdd").toLatin1();
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
           "BEGIN:VTIMEZONE\r\nTZID:Lumeva Test Zone\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
           "TZOFFSETFROM:+0500\r\nTZOFFSETTO:+0500\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
           "BEGIN:VEVENT\r\nUID:standup\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Standup\r\n"
           "DTSTART;TZID=Lumeva Test Zone:" +
           day + "T100000\r\nDTEND;TZID=Lumeva Test Zone:" + day +
           "T101500\r\nRRULE:FREQ=DAILY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

}  // namespace

// The server's events are expanded in the calendar reader: repeats in start order, each
// occurrence with an id of its own, its times read in the zone the server gave.
TEST(ServerCalendarExpander, ExpandsTheServersEventsInTheirOwnZone)
{
    ServerCalendarExpander expander;
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const QDateTime from(today, QTime(0, 0), Qt::UTC);
    std::optional<std::optional<QList<ServerCalendarEvent>>> answer;
    expander.expand(calendarText(today.addDays(-1)), from, from.addDays(2), [&](auto events) { answer = events; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kReadingBoundMs));
    ASSERT_TRUE(answer->has_value());
    const QList<ServerCalendarEvent>& events = **answer;
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].summary, QStringLiteral("Standup"));
    EXPECT_EQ(events[0].start, QDateTime(today, QTime(5, 0), Qt::UTC));
    EXPECT_EQ(events[0].end, QDateTime(today, QTime(5, 15), Qt::UTC));
    EXPECT_EQ(events[1].start, QDateTime(today.addDays(1), QTime(5, 0), Qt::UTC));
    EXPECT_NE(events[0].id, events[1].id);

    answer.reset();
    expander.expand("not a calendar", from, from.addDays(2), [&](auto events) { answer = events; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kReadingBoundMs));
    EXPECT_FALSE(answer->has_value());
}

// An expander that goes while its reader works (the app quitting) stops the reader at once and
// never answers.
TEST(ServerCalendarExpander, AnExpanderThatGoesStopsItsReader)
{
    QTemporaryDir folder;
    const QString script = folder.filePath("reader");
    const QString pidFile = folder.filePath("reader.pid");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    const QByteArray real = qgetenv("LUMEVA_CALENDAR_READER");
    qputenv("LUMEVA_CALENDAR_READER", script.toUtf8());
    auto expander = std::make_unique<ServerCalendarExpander>();
    qputenv("LUMEVA_CALENDAR_READER", real);

    bool answered = false;
    const QDateTime from = QDateTime::currentDateTimeUtc();
    expander->expand(calendarText(from.date()), from, from.addDays(2), [&](auto) { answered = true; });
    expander->expand(calendarText(from.date()), from, from.addDays(2), [&](auto) { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, kReadingBoundMs));
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const QByteArray reader = pid.readAll().trimmed();

    QElapsedTimer going;
    going.start();
    expander.reset();
    EXPECT_LT(going.elapsed(), 2000);
    EXPECT_FALSE(QFileInfo::exists("/proc/" + reader)) << "the reader was stopped and reaped";
    QTest::qWait(100);
    EXPECT_FALSE(answered);
}
