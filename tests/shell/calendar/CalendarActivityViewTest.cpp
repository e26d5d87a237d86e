#include "shell/calendar/CalendarActivityView.h"

#include "calendar/CalendarService.h"
#include "foundation/VirtualScheduler.h"
#include "shell/kit/CardButton.h"
#include "shell/calendar/JoinButton.h"
#include "shell/stage/ExpandedIslandView.h"
#include "support/OpenedLinks.h"

#include <IslandCore/IslandLayout.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QScrollArea>

#include <gtest/gtest.h>

using island::IslandActivity;
using island::IslandPresentation;

namespace {

struct DefaultLocale {
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous); }
    QLocale previous;
};

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// 5 January 2026, a Monday, at the local time given.
QDateTime localAt(int hour, int minute, int second = 0, int dayOffset = 0)
{
    return QDateTime(QDate(2026, 1, 5).addDays(dayOffset), QTime(hour, minute, second));
}

CalendarEventItem event(QString id, QDateTime start, int minutes, std::optional<QUrl> link = std::nullopt,
                        bool attendees = false)
{
    CalendarEventItem item;
    item.id = id;
    item.title = QStringLiteral("Event ") + id;
    item.startDate = start;
    item.endDate = start.addSecs(minutes * 60);
    item.meetingURL = std::move(link);
    item.hasAttendees = attendees;
    item.colorComponents = {0.2, 0.5, 1.0, 0.3};
    return item;
}

}  // namespace

TEST(CalendarCardText, StatusAndTimeLinesSayWhenTheEventHappens)
{
    DefaultLocale english{kEnglish};
    const QDateTime now = localAt(14, 55);
    const struct {
        const char* what;
        CalendarEventItem item;
        const char* status;
        const char* time;
    } cases[] = {
        {"five minutes ahead", event("a", localAt(15, 0), 30), "in 5 min · 3:00 PM", "3:00 PM – 3:30 PM"},
        {"a part minute counts as a minute", event("a", localAt(14, 55, 1), 30), "in 1 min · 2:55 PM",
         "2:55 PM – 3:25 PM"},
        {"at the start", event("a", now, 30), "Now · ends 3:25 PM", "Now · ends 3:25 PM"},
        {"ended", event("a", localAt(14, 0), 30), "Starting now", "2:00 PM – 2:30 PM"},
        {"started yesterday, still running", event("a", localAt(22, 0, 0, -1), 20 * 60), "Now · ends 6:00 PM",
         "Now · ends 6:00 PM"},
        {"tomorrow", event("a", localAt(9, 0, 0, 1), 60), "in 1085 min · 9:00 AM", "Tomorrow · 9:00 AM – 10:00 AM"},
        {"the day after", event("a", localAt(8, 0, 0, 2), 30), "in 2465 min · 8:00 AM",
         "Wednesday · 8:00 AM – 8:30 AM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(calendarStatusLine(c.item, now), QString::fromUtf8(c.status));
        EXPECT_EQ(calendarTimeLine(c.item, now), QString::fromUtf8(c.time));
    }
}

TEST(CalendarCardPlan, EachServiceStateHasItsCard)
{
    using Kind = CalendarBoardPlan::Kind;
    VirtualScheduler scheduler;
    CalendarService service(scheduler);
    const QDateTime now = scheduler.clock().wallNow();
    const QUrl link("https://meet.example.com/abc");
    const auto meeting = event("m", now.addSecs(300), 30, link);
    const auto later = [&](int count) {
        QList<CalendarEventItem> items;
        for (int i = 0; i < count; ++i) items.append(event(QString::number(i), now.addSecs(3600 * (i + 2)), 30));
        return items;
    };

    for (auto status : {CalendarAuthorization::notDetermined, CalendarAuthorization::restricted,
                        CalendarAuthorization::denied, CalendarAuthorization::writeOnly}) {
        service.setAuthorizationStatus(status);
        service.setEvents({meeting});
        EXPECT_EQ(calendarBoardPlan(service, now).kind, Kind::accessPrompt);
    }
    service.setAuthorizationStatus(CalendarAuthorization::fullAccess);

    const struct {
        const char* what;
        QList<CalendarEventItem> events;
        Kind kind;
        bool hero;
        int rows;
        bool scrolls;
    } cases[] = {
        {"no events", {}, Kind::noEvents, false, 0, false},
        {"only the meeting", {meeting}, Kind::board, true, 0, false},
        {"four without a meeting", later(4), Kind::board, false, 4, false},
        {"the meeting and four", QList{meeting} + later(4), Kind::board, true, 4, false},
        {"the meeting and five", QList{meeting} + later(5), Kind::board, true, 5, true},
        {"five without a meeting", later(5), Kind::board, false, 5, true},
        // Every item sharing the meeting's id stays out of the rows, not only the meeting itself.
        {"a repeat of the meeting's id",
         {meeting, event("m", now.addSecs(7200), 30), later(1)[0]},
         Kind::board,
         true,
         1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.setEvents(c.events);
        const CalendarBoardPlan plan = calendarBoardPlan(service, now);
        EXPECT_EQ(plan.kind, c.kind);
        EXPECT_EQ(plan.hero.has_value(), c.hero);
        EXPECT_EQ(plan.rows.size(), c.rows);
        EXPECT_EQ(plan.scrolls, c.scrolls);
        for (const auto& row : plan.rows) EXPECT_NE(row.id, QStringLiteral("m"));
    }
}

// A calendar service of its own on a virtual clock.
struct CalendarOnAClock {
    void advance(double seconds) { scheduler.advance(seconds); }

    VirtualScheduler scheduler;
    CalendarService calendar{scheduler};
};

class CalendarActivityViewTest : public ::testing::Test {
protected:
    CalendarActivityViewTest() { calendar().setAuthorizationStatus(CalendarAuthorization::fullAccess); }

    CalendarService& calendar() { return h.calendar; }
    QDateTime now() const { return h.scheduler.clock().wallNow(); }

    std::unique_ptr<CalendarActivityView> makeCard(bool shown = true)
    {
        auto card = std::make_unique<CalendarActivityView>(calendar(), h.scheduler);
        card->resize(470, 300);
        if (shown) card->show();
        return card;
    }

    DefaultLocale english{kEnglish};
    CalendarOnAClock h;
};

TEST_F(CalendarActivityViewTest, HeroCountsDownThenOffersJoinThenSaysItRuns)
{
    calendar().setEvents({event("m", now().addSecs(300), 30, QUrl("https://meet.example.com/abc"))});
    auto card = makeCard();
    UpNextHero* hero = card->hero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->countdownText(), QStringLiteral("5:00"));
    EXPECT_TRUE(hero->statusText().startsWith(QStringLiteral("in 5 min · ")));
    EXPECT_FALSE(hero->joinButton()->isVisibleTo(hero));

    h.advance(180);  // 120 s before the start
    EXPECT_TRUE(hero->joinButton()->isVisibleTo(hero));
    EXPECT_TRUE(hero->countdownText().isEmpty());
    h.advance(61);
    EXPECT_TRUE(hero->statusText().startsWith(QStringLiteral("in 1 min · ")));
    h.advance(59);
    EXPECT_TRUE(hero->statusText().startsWith(QStringLiteral("Now · ends ")));

    // Ended while the line stays on screen: the line falls back to its start.
    h.advance(30 * 60);
    EXPECT_FALSE(hero->joinButton()->isVisibleTo(hero));
    EXPECT_EQ(hero->statusText(), QStringLiteral("Starting now"));
    EXPECT_EQ(hero->countdownText(), QStringLiteral("0:00"));
}

TEST_F(CalendarActivityViewTest, RunningInvitationWithoutLinkHasNoTrailingPart)
{
    calendar().setEvents({event("m", now().addSecs(-60), 30, std::nullopt, true)});
    auto card = makeCard();
    ASSERT_NE(card->hero(), nullptr);
    EXPECT_TRUE(card->hero()->statusText().startsWith(QStringLiteral("Now · ends ")));
    EXPECT_TRUE(card->hero()->countdownText().isEmpty());
    EXPECT_FALSE(card->hero()->joinButton()->isVisibleTo(card->hero()));
}

TEST_F(CalendarActivityViewTest, JoinOpensOnlyAllowedLinksFromHeroAndRows)
{
    OpenedLinks links;
    const struct {
        const char* link;
        bool opens;
    } cases[] = {
        {"https://meet.example.com/abc-defg", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://server/share", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // The meeting joinable now, and a row with a link tomorrow: a row offers Join whatever the time.
        calendar().setEvents(
            {event("m", now().addSecs(60), 30, QUrl(c.link)), event("t", now().addSecs(86400), 30, QUrl(c.link))});
        auto card = makeCard();
        ASSERT_NE(card->hero(), nullptr);
        ASSERT_EQ(card->rows().size(), 1);
        auto* rowJoin = card->rows()[0]->findChild<JoinButton*>();
        ASSERT_NE(rowJoin, nullptr);
        links.opened.clear();
        card->hero()->joinButton()->click();
        emit rowJoin->clicked();
        const QList<QUrl> expected = c.opens ? QList<QUrl>{QUrl(c.link), QUrl(c.link)} : QList<QUrl>{};
        EXPECT_EQ(links.opened, expected);
    }
    // A row without a link has no Join.
    calendar().setEvents({event("x", now().addSecs(7200), 30)});
    auto card = makeCard();
    EXPECT_EQ(card->rows()[0]->findChild<JoinButton*>(), nullptr);
}

TEST_F(CalendarActivityViewTest, HeroTicksOnlyWhileOnScreen)
{
    calendar().setEvents({event("m", now().addSecs(600), 30, QUrl("https://meet.example.com/abc"))});
    auto card = makeCard(false);
    ASSERT_NE(card->hero(), nullptr);
    EXPECT_FALSE(card->hero()->isTicking());
    card->show();
    EXPECT_TRUE(card->hero()->isTicking());
    h.advance(60);
    EXPECT_EQ(card->hero()->countdownText(), QStringLiteral("9:00"));
    card->hide();
    EXPECT_FALSE(card->hero()->isTicking());
    h.advance(60);
    EXPECT_EQ(card->hero()->countdownText(), QStringLiteral("9:00"));
}

TEST_F(CalendarActivityViewTest, CardRebuildsWhenTheServicePublishes)
{
    auto card = makeCard();
    EXPECT_EQ(card->plan().kind, CalendarBoardPlan::Kind::noEvents);
    calendar().setEvents({event("a", now().addSecs(3600), 30)});
    EXPECT_EQ(card->rows().size(), 1);
    calendar().setAuthorizationStatus(CalendarAuthorization::denied);
    EXPECT_NE(card->allowButton(), nullptr);
    EXPECT_EQ(card->rows().size(), 0);
    EXPECT_EQ(card->refreshButton(), nullptr);
}

// Every state fits the height the island grows by for it, attached under a notch or floating.
TEST_F(CalendarActivityViewTest, EveryStateFitsTheIslandHeight)
{
    const QUrl link("https://meet.example.com/abc");
    const auto later = [&](int count) {
        QList<CalendarEventItem> items;
        for (int i = 0; i < count; ++i) items.append(event(QString::number(i), now().addSecs(3600 * (i + 2)), 30));
        return items;
    };
    const QList<CalendarEventItem> meeting{event("m", now().addSecs(300), 30, link)};
    const struct {
        const char* what;
        bool access;
        QList<CalendarEventItem> events;
    } cases[] = {
        {"prompt", false, {}},
        {"no events", true, {}},
        {"meeting", true, meeting},
        {"four rows", true, later(4)},
        {"meeting and four", true, meeting + later(4)},
        {"meeting and eight", true, meeting + later(7)},
    };
    for (const auto& c : cases) {
        for (const bool attached : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (attached ? " attached" : " floating"));
            calendar().setAuthorizationStatus(c.access ? CalendarAuthorization::fullAccess
                                                       : CalendarAuthorization::notDetermined);
            calendar().setEvents(c.events);
            const CalendarBoardPlan plan = calendarBoardPlan(calendar(), now());
            island::ExtraHeightInputs inputs;
            inputs.presentation = IslandPresentation::expanded(IslandActivity::calendar);
            inputs.calendarFullAccess = c.access;
            inputs.imminentMeeting = plan.hero.has_value();
            inputs.otherCalendarEvents = plan.rows.size();
            const double notch = 32;
            const double height = island::IslandLayout::expandedSize(IslandActivity::calendar).height +
                                  island::IslandLayout::extraHeight(inputs) -
                                  ExpandedIslandView::contentTopInset(IslandActivity::calendar, attached, notch);
            auto card = std::make_unique<CalendarActivityView>(calendar(), h.scheduler);
            card->resize(470, int(height));
            card->show();
            int lowest = 0;
            for (QWidget* child : card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isVisible()) lowest = std::max(lowest, child->geometry().bottom() + 1);
            EXPECT_LE(lowest + 14, int(std::ceil(height)));
        }
    }
}
