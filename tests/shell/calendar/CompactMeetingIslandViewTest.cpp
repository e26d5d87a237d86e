#include "shell/calendar/CalendarRules.h"
#include "shell/calendar/CompactMeetingIslandView.h"
#include "shell/calendar/JoinButton.h"

#include "calendar/CalendarService.h"
#include "calendar/MeetingLink.h"
#include "platform/fakes/FakeFilmWindow.h"
#include "shell/kit/ClockFilm.h"
#include "shell/kit/OwnGround.h"
#include "shell/island/CompactFlanks.h"
#include "shell/kit/IslandLabel.h"
#include "shell/island/ModelFlanks.h"
#include "support/AppModelHarness.h"
#include "support/KeptFlanks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

CalendarEventItem meeting(double startsIn, double lasts = 1800,
                          std::optional<QUrl> link = QUrl("https://meet.example.com/abc"))
{
    CalendarEventItem event;
    event.id = "standup";
    event.title = "Standup";
    event.startDate = kNow.addMSecs(qint64(startsIn * 1000));
    event.endDate = event.startDate.addMSecs(qint64(lasts * 1000));
    event.meetingURL = std::move(link);
    return event;
}

// The labels of a view that are on screen, in creation order.
QStringList shownTexts(const QWidget& view)
{
    QStringList texts;
    for (const IslandLabel* label : view.findChildren<IslandLabel*>()) {
        if (label->isVisibleTo(&view)) texts << (label->text().isEmpty() ? label->symbol() : label->text());
    }
    return texts;
}

// Numbers as an English reader sees them, whatever the machine's locale.
struct EnglishNumbers {
    EnglishNumbers() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishNumbers() { QLocale::setDefault(previous); }
    QLocale previous;
};

}  // namespace

TEST(CompactMeetingRules, MeetingLeadCountsWholeMinutesUpOrSaysNow)
{
    const struct {
        double startsIn;
        double lasts;
        const char* text;
    } cases[] = {
        {250, 1800, "in 5m"},  // 4 min 10 s
        {300, 1800, "in 5m"}, {0.5, 1800, "in 1m"}, {0, 1800, "Now"},
        {-60, 1800, "Now"},   {-120, 60, "in 0m"},  // started and over: no minutes left
    };
    for (const auto& c : cases) EXPECT_EQ(meetingLeadText(meeting(c.startsIn, c.lasts), kNow), c.text) << c.startsIn;
}

TEST(CompactMeetingRules, OnlyWebMeetingLinksOpen)
{
    for (const char* link :
         {"https://meet.example.com/abc", "HTTP://video.example.org/j/123", "zoommtg://zoom.us/join?confno=1"})
        EXPECT_TRUE(isOpenableMeetingLink(QUrl(link))) << link;
    for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "ssh://host", "https:", "/tmp/x", ""})
        EXPECT_FALSE(isOpenableMeetingLink(QUrl(link))) << link;
}

TEST(CompactMeetingIslandView, MeetingCountsDownEachSecondAndOffersJoin)
{
    AppModelHarness h;
    h.settings.setCalendarEnabled(true);
    const QDateTime now = h.scheduler.clock().wallNow();
    CalendarEventItem event = meeting(0);
    event.startDate = now.addSecs(250);
    event.endDate = event.startDate.addSecs(1800);
    h.model.services().calendar().setEvents({event});

    std::vector<CalendarEventItem> joined;
    ModelFlanks flanks(h.model);
    CompactMeetingIslandView view(h.model.services().calendar(), h.settings, h.scheduler, flanks, 214,
                                  [&](const CalendarEventItem& e) { joined.push_back(e); });
    view.resize(430, 34);
    view.show();
    EXPECT_EQ(shownTexts(view), QStringList({"video.fill", "in 5m", "4:10"}));
    JoinButton* join = view.findChild<JoinButton*>();
    ASSERT_NE(join, nullptr);
    EXPECT_FALSE(join->isVisibleTo(&view));

    h.advance(10);  // no change of state, only time
    EXPECT_EQ(shownTexts(view), QStringList({"video.fill", "in 4m", "4:00"}));
    h.advance(120);  // 120 s before the start
    EXPECT_EQ(shownTexts(view), QStringList({"video.fill", "in 2m"}));
    EXPECT_TRUE(join->isVisibleTo(&view));
    emit join->clicked();
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined.front(), event);

    h.advance(120);
    EXPECT_EQ(shownTexts(view), QStringList({"video.fill", "Now"}));
    h.settings.setCalendarEnabled(false);
    EXPECT_EQ(view.flanks(), nullptr);
}

TEST(CompactMeetingIslandView, KeepsItsWidthWhileItCounts)
{
    EnglishNumbers english;
    AppModelHarness h;
    h.settings.setCalendarEnabled(true);
    CalendarEventItem event = meeting(0);
    event.startDate = h.scheduler.clock().wallNow().addSecs(601);
    event.endDate = event.startDate.addSecs(1800);
    h.model.services().calendar().setEvents({event});
    ModelFlanks flanks(h.model);
    CompactMeetingIslandView view(h.model.services().calendar(), h.settings, h.scheduler, flanks, 214, {});
    view.resize(430, 34);
    view.show();
    ASSERT_NE(view.flanks(), nullptr);
    const auto widths = [&] {
        return std::pair(view.flanks()->leftSide()->sizeHint().width(), view.flanks()->rightSide()->sizeHint().width());
    };
    EXPECT_EQ(shownTexts(view), QStringList({"video.fill", "in 11m", "10:01"}));
    const auto first = widths();
    h.advance(2);
    EXPECT_EQ(shownTexts(view), QStringList({"video.fill", "in 10m", "9:59"}));
    EXPECT_EQ(widths(), first);
    h.advance(539);  // a minute before the start, the Join button in place of the countdown
    EXPECT_EQ(shownTexts(view), QStringList({"video.fill", "in 1m"}));
    EXPECT_EQ(widths().first, first.first);
    const int joinWidth = widths().second;
    h.advance(61);
    EXPECT_EQ(shownTexts(view), QStringList({"video.fill", "Now"}));
    EXPECT_EQ(widths(), std::pair(first.first, joinWidth));
}

// The chip widens the island once as it comes, to what it says: a narrower width on the way
// would slip from under a pointer on the island's edge, which then flips between hovered and not.
TEST(CompactMeetingIslandView, ComesInAtItsWidthAtOnce)
{
    EnglishNumbers english;
    for (const double startsIn : {250.0, -120.0}) {  // counting down; under way, with Join
        AppModelHarness h;
        h.settings.setCalendarEnabled(true);
        CalendarEventItem event = meeting(0);
        event.startDate = h.scheduler.clock().wallNow().addSecs(qint64(startsIn));
        event.endDate = event.startDate.addSecs(1800);
        h.model.services().calendar().setEvents({event});
        KeptFlanks flanks;
        QSignalSpy changes(&flanks, &FlankLedger::changed);
        CompactMeetingIslandView view(h.model.services().calendar(), h.settings, h.scheduler, flanks, 214, {});
        view.resize(430, 34);
        view.show();
        QCoreApplication::sendPostedEvents();  // the sides' layout requests
        EXPECT_EQ(changes.count(), 1) << startsIn;
    }
}

// On the island's body, the countdown's coming minute plays as a film whose frames change as its
// seconds do; the chip reads the clock again only as its minutes change.
TEST(CompactMeetingIslandView, CountdownPlaysAsAFilmAndTheChipWakesEachMinute)
{
    EnglishNumbers english;
    AppModelHarness h;
    h.settings.setCalendarEnabled(true);
    CalendarEventItem event = meeting(0);
    event.startDate = h.scheduler.clock().wallNow().addMSecs(600'500);
    event.endDate = event.startDate.addSecs(1800);
    h.model.services().calendar().setEvents({event});
    ModelFlanks flanks(h.model);
    CompactMeetingIslandView view(h.model.services().calendar(), h.settings, h.scheduler, flanks, 214, {});
    OwnGround::markSolidBody(view);
    FakeFilmWindow* film = nullptr;
    view.countdownFilm()->setFilmMaker([&film](QWindow&) {
        auto fake = std::make_unique<FakeFilmWindow>();
        fake->runs = true;
        film = fake.get();
        return fake;
    });
    view.resize(430, 34);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    h.advance(0.5);  // ten minutes to go: the chip reads the clock, and films the countdown
    ASSERT_NE(film, nullptr);
    ASSERT_TRUE(view.countdownFilm()->isRunning());
    EXPECT_EQ(shownTexts(view), QStringList({"video.fill", "in 10m", "10:00"}));
    const QDateTime filmed = h.scheduler.clock().wallNow();
    int frame = film->playedFrameAt(0);
    QString countdown = event.countdownToStart(filmed);
    for (double s = 0.05; s < 59; s += 0.05) {
        const QString now = event.countdownToStart(filmed.addMSecs(qint64(s * 1000)));
        EXPECT_EQ(film->playedFrameAt(s) != frame, now != countdown) << s << " s ahead";
        frame = film->playedFrameAt(s);
        countdown = now;
    }

    h.advance(59.9);  // just before the next minute
    EXPECT_EQ(shownTexts(view), QStringList({"video.fill", "in 10m", "10:00"})) << "the film counts the seconds";
    EXPECT_EQ(film->loads, 2) << "made afresh once in the minute";
    h.advance(0.1);
    EXPECT_EQ(shownTexts(view), QStringList({"video.fill", "in 9m", "9:00"}));
    EXPECT_TRUE(film->visible);

    h.advance(420);  // two minutes before the start: the Join button, and no film
    EXPECT_EQ(shownTexts(view), QStringList({"video.fill", "in 2m"}));
    EXPECT_FALSE(view.countdownFilm()->isPlaying());
    EXPECT_FALSE(film->visible);
}
