#include "calendar/CalendarService.h"

#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

CalendarEventItem event(const char* id, double startsIn, double lasts, bool link, bool attendees = false)
{
    CalendarEventItem item;
    item.id = QString::fromUtf8(id);
    item.title = item.id;
    item.startDate = kNow.addMSecs(qRound64(startsIn * 1000));
    item.endDate = item.startDate.addMSecs(qRound64(lasts * 1000));
    if (link) item.meetingURL = QUrl(QStringLiteral("https://meet.example.com/abc"));
    item.hasAttendees = attendees;
    return item;
}

}  // namespace

TEST(CalendarEventItem, JoinableFromTwoMinutesBeforeTheStartUntilTheEnd)
{
    struct Case {
        CalendarEventItem item;
        bool joinable;
    };
    const Case cases[] = {
        {event("in 2 min", 120, 1800, true), true},       {event("in 2 min 1 s", 121, 1800, true), false},
        {event("running", -1200, 3600, true), true},      {event("ends now", -1800, 1800, true), false},
        {event("no link", 60, 1800, false, true), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.item.isJoinable(kNow), c.joinable) << c.item.id.toStdString();
}

TEST(CalendarEventItem, CountdownTruncatesToWholeSecondsAndStopsAtZero)
{
    struct Case {
        double startsIn;
        const char* countdown;
    };
    const Case cases[] = {
        {59.9, "0:59"}, {60, "1:00"}, {605, "10:05"}, {3600, "60:00"}, {0.4, "0:00"}, {-1200, "0:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(event("e", c.startsIn, 60, true).countdownToStart(kNow), c.countdown) << c.startsIn;
}

TEST(CalendarService, ImminentMeetingIsTheFirstRunningOrSoonMeetingWithALinkOrAttendees)
{
    struct Case {
        const char* name;
        QList<CalendarEventItem> events;
        std::optional<QString> imminent;
        std::optional<QString> next;
    };
    const Case cases[] = {
        {"invitation without a link", {event("standup", 600, 900, false, true)}, "standup", "standup"},
        {"running meeting", {event("review", -1200, 3600, true)}, "review", "review"},
        {"15 min ahead counts", {event("sync", 900, 1800, true)}, "sync", "sync"},
        {"further ahead does not", {event("sync", 901, 1800, true)}, std::nullopt, "sync"},
        {"ended ten minutes ago",
         {event("done", -1800, 1200, true), event("lunch", 3600, 3600, false)},
         std::nullopt,
         "lunch"},
        {"no link and no attendees",
         {event("focus block", 60, 3600, false), event("call", 300, 1800, true)},
         "call",
         "focus block"},
        {"list order decides", {event("first", 600, 900, true), event("second", 300, 900, true)}, "first", "first"},
        {"nothing", {}, std::nullopt, std::nullopt},
    };
    VirtualScheduler scheduler;
    CalendarService calendar(scheduler);
    for (const Case& c : cases) {
        calendar.setEvents(c.events);
        const auto imminent = calendar.imminentMeeting(kNow);
        const auto next = calendar.nextUpcoming(kNow);
        EXPECT_EQ(imminent ? std::optional(imminent->id) : std::nullopt, c.imminent) << c.name;
        EXPECT_EQ(next ? std::optional(next->id) : std::nullopt, c.next) << c.name;
    }
}
