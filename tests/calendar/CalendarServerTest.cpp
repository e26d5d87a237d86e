// The calendar server's calendars next to the calendar files, with a server the test plays.
#include "calendar/CalendarFileStore.h"
#include "calendar/CalendarServerSnapshot.h"
#include "calendar/CalendarService.h"
#include "platform/fakes/FakeCalendarServer.h"

#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

ServerCalendarEvent serverEvent(const char* id, double startsInMinutes, int minutes, const char* location = "")
{
    ServerCalendarEvent event;
    event.id = id;
    event.summary = id;
    event.start = kNow.addSecs(qint64(startsInMinutes * 60));
    event.end = event.start.addSecs(minutes * 60);
    event.location = location;
    return event;
}

CalendarEventItem fileEvent(const char* id, const char* calendar, double startsInMinutes)
{
    CalendarEventItem item;
    item.id = id;
    item.title = id;
    item.calendarID = calendar;
    item.startDate = kNow.addSecs(qint64(startsInMinutes * 60));
    item.endDate = item.startDate.addSecs(1800);
    return item;
}

QStringList ids(const QList<CalendarEventItem>& events)
{
    QStringList list;
    for (const CalendarEventItem& event : events) list << event.id;
    return list;
}

QStringList ids(const QList<CalendarChoice>& calendars)
{
    QStringList list;
    for (const CalendarChoice& calendar : calendars) list << calendar.id;
    return list;
}

}  // namespace

TEST(CalendarServerSnapshot, TheServersCalendarsAreNamedColouredAndCutToTheWindow)
{
    ServerCalendar work{"work", "Work", "Nextcloud", QColor("#ff8000"), {}};
    work.events = {serverEvent("ended", -90, 30), serverEvent("running", -10, 30),
                   serverEvent("zoom", 3, 30, "https://example.zoom.us/j/1"),
                   serverEvent("in three days", 3 * 24 * 60, 30)};
    const ServerCalendar bare{"bare", "", "", QColor(), {serverEvent("untitled", 60, 30)}};
    const CalendarSnapshot snapshot =
        serverSnapshot({work, bare}, kNow.addSecs(-1800), kNow.addDays(2), /*excluded=*/{});

    ASSERT_EQ(snapshot.calendars.size(), 2);
    EXPECT_EQ(snapshot.calendars[0].id, "work");
    EXPECT_EQ(snapshot.calendars[0].sourceTitle, "Nextcloud");
    const ColorComponents orange{1.0, 128 / 255.0, 0.0, 1.0};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(snapshot.calendars[0].colorComponents[i], orange[i], 1e-4) << i;
    EXPECT_EQ(snapshot.calendars[1].title, "bare") << "a calendar without a name shows its id";
    EXPECT_EQ(snapshot.calendars[1].sourceTitle, "Other");
    EXPECT_EQ(snapshot.calendars[1].colorComponents, kDefaultCalendarColor);

    EXPECT_EQ(ids(snapshot.events), (QStringList{"running", "zoom", "untitled"}));
    const CalendarEventItem zoom = snapshot.events[1];
    EXPECT_EQ(zoom.calendarName, "Work");
    EXPECT_EQ(zoom.calendarID, "work");
    ASSERT_TRUE(zoom.meetingURL);
    EXPECT_EQ(zoom.meetingURL->host(), "example.zoom.us");
    EXPECT_EQ(snapshot.events[2].title, "untitled") << "the summary, when there is one";

    const CalendarSnapshot excluded = serverSnapshot({work, bare}, kNow.addSecs(-1800), kNow.addDays(2), {"work"});
    EXPECT_EQ(ids(excluded.calendars), (QStringList{"work", "bare"})) << "still listed";
    EXPECT_EQ(ids(excluded.events), QStringList{"untitled"});
}

TEST(CalendarServerSnapshot, ACalendarTheServerServesReplacesItsFileAndEightEventsAreKept)
{
    CalendarSnapshot files;
    files.anyReadable = true;
    files.calendars = {{"system-calendar", "Personal", "Other", kDefaultCalendarColor},
                       {"/home/u/team.ics", "Team", "Other", kDefaultCalendarColor}};
    files.events = {fileEvent("personal from its file", "system-calendar", 5),
                    fileEvent("team 1", "/home/u/team.ics", 10), fileEvent("team 2", "/home/u/team.ics", 200)};
    CalendarSnapshot server =
        serverSnapshot({{"system-calendar", "Personal", "On This Computer", QColor(), {serverEvent("personal", 5, 30)}},
                        {"google", "Work", "Google", QColor(), {}}},
                       kNow.addSecs(-1800), kNow.addDays(2), {});
    for (int i = 0; i < 7; ++i) server.events.append(fileEvent(qPrintable(QString("w%1").arg(i)), "google", 20 + i));

    const CalendarSnapshot merged = mergedSnapshot(files, server);
    EXPECT_EQ(ids(merged.calendars), (QStringList{"google", "system-calendar", "/home/u/team.ics"}))
        << "by account, then title; Personal once";
    EXPECT_EQ(ids(merged.events), (QStringList{"personal", "team 1", "w0", "w1", "w2", "w3", "w4", "w5"}));
    EXPECT_TRUE(merged.anyReadable);
}

TEST(CalendarService, AServerThatAnswersIsAccessAndItsChangesArePublished)
{
    VirtualScheduler scheduler;
    scheduler.manualClock().setWallStart(kNow.addSecs(-qint64(scheduler.clock().continuous())));
    FakeCalendarServer server;
    CalendarService calendar(scheduler);
    calendar.attachServer(&server);
    int openedSettings = 0;
    QObject::connect(&calendar, &CalendarService::settingsWanted, [&] { ++openedSettings; });

    calendar.refresh();
    EXPECT_EQ(server.followedFrom, kNow.addSecs(-1800));
    EXPECT_EQ(server.followedTo, kNow.addSecs(-1800).addDays(2));
    EXPECT_TRUE(calendar.hasFullAccess()) << "the server answers, though it holds nothing yet";
    EXPECT_TRUE(calendar.events().isEmpty());

    server.setCalendars(
        {{"work", "Work", "", QColor(), {serverEvent("standup", 3, 15, "https://meet.google.com/abc")}}});
    ASSERT_EQ(ids(calendar.events()), QStringList{"standup"});
    ASSERT_TRUE(calendar.imminentMeeting(kNow));
    EXPECT_EQ(ids(calendar.availableCalendars()), QStringList{"work"});

    server.setCalendars({{"work", "Work", "", QColor(), {}}});
    EXPECT_TRUE(calendar.events().isEmpty()) << "removed on the server";

    server.vanish();
    EXPECT_EQ(calendar.authorizationStatus(), CalendarAuthorization::notDetermined);
    EXPECT_TRUE(calendar.availableCalendars().isEmpty());

    // Asking for access with neither server nor files says so and opens the settings.
    FakeCalendarServer absent;
    absent.absent = true;
    CalendarService lonely(scheduler);
    lonely.attachServer(&absent);
    QObject::connect(&lonely, &CalendarService::settingsWanted, [&] { ++openedSettings; });
    lonely.requestAccess();
    EXPECT_FALSE(lonely.hasFullAccess());
    EXPECT_TRUE(lonely.errorMessage());
    EXPECT_EQ(openedSettings, 1);
}
