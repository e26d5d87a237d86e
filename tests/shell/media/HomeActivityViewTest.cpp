#include "shell/media/HomeActivityView.h"

#include "calendar/CalendarFileStore.h"
#include "calendar/CalendarService.h"
#include "foundation/Haptics.h"
#include "media/FocusTimerService.h"
#include "media/MediaRemoteService.h"
#include "media/WeatherService.h"
#include "notifications/NotificationInboxService.h"
#include "shell/calendar/JoinButton.h"
#include "shell/kit/HomeIconButton.h"
#include "shell/calendar/UpNextRow.h"
#include "shell/calendar/CalendarActivityView.h"
#include "support/RecordingHaptics.h"
#include "support/OpenedLinks.h"
#include "support/SettingsFixture.h"
#include "shell/KitRendering.h"
#include "shell/PaintCounter.h"
#include "tray/TrayStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QLocale>

#include <gtest/gtest.h>

using island::IslandActivity;

namespace {

// A locale for the default formatting while a test runs.
struct DefaultLocale {
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous); }
    QLocale previous;
};

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// 5 January 2026, a Monday, at the local time given.
QDateTime localAt(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 1, 5), QTime(hour, minute, second));
}

CalendarEventItem event(QDateTime start, int minutes, std::optional<QUrl> link = std::nullopt)
{
    CalendarEventItem item;
    item.id = QStringLiteral("review");
    item.title = QStringLiteral("Design review");
    item.startDate = start;
    item.endDate = start.addSecs(minutes * 60);
    item.meetingURL = std::move(link);
    return item;
}

}  // namespace

TEST(HomeBoardText, GreetingFollowsTheLocalHour)
{
    const struct {
        int hour, minute;
        const char* greeting;
    } cases[] = {
        {0, 0, "good night"},      {4, 59, "good night"},      {5, 0, "good morning"},  {11, 59, "good morning"},
        {12, 0, "good afternoon"}, {16, 59, "good afternoon"}, {17, 0, "good evening"}, {21, 59, "good evening"},
        {22, 0, "good night"},     {23, 59, "good night"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QTime(c.hour, c.minute).toString().toStdString());
        EXPECT_EQ(homeGreeting(localAt(c.hour, c.minute)), c.greeting);
    }
}

TEST(HomeBoardText, ClockDropsTheLocaleMarkerButAlwaysSaysAmOrPm)
{
    const struct {
        int hour, minute;
        const char* english;
        const char* german;
        const char* meridiem;
    } cases[] = {
        {14, 5, "2:05", "14:05", "PM"}, {0, 30, "12:30", "00:30", "AM"},  {12, 0, "12:00", "12:00", "PM"},
        {9, 7, "9:07", "09:07", "AM"},  {23, 59, "11:59", "23:59", "PM"}, {11, 59, "11:59", "11:59", "AM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        const QDateTime moment = localAt(c.hour, c.minute);
        EXPECT_EQ(homeClockText(moment, kEnglish), c.english);
        EXPECT_EQ(homeClockText(moment, kGerman), c.german);
        EXPECT_EQ(homeMeridiem(moment), c.meridiem);
    }
    // A locale whose short time carries seconds still shows hours and minutes only.
    EXPECT_EQ(homeClockText(localAt(14, 5, 30), QLocale::c()), "14:05");
    DefaultLocale c(QLocale::c());
    EXPECT_EQ(upNextTimeLine(event(localAt(14, 30), 30), localAt(14, 5, 30)), QString::fromUtf8("in 25 min · 14:30"));
}

TEST(HomeBoardText, DateIsWeekdayAbbreviatedMonthAndDayInTheLocaleOrder)
{
    EXPECT_EQ(homeDateText(localAt(9, 0), kEnglish), "Monday, Jan 5");
    EXPECT_EQ(homeDateText(localAt(9, 0), kGerman), "Montag, 5. Jan.");
    EXPECT_EQ(homeDateText(localAt(9, 0), QLocale(QLocale::Spanish, QLocale::Spain)), "lunes, 5 de ene");
}

TEST(UpNextRowText, TimeLineSaysWhenTheEventHappens)
{
    DefaultLocale english(kEnglish);
    const QDateTime now = localAt(9, 0);
    const struct {
        const char* name;
        QDateTime start;
        int minutes;
        const char* line;
    } cases[] = {
        {"starts in 30 s", now.addSecs(30), 30, "in 1 min · 9:00 AM"},
        {"starts in 59 min", now.addSecs(59 * 60), 30, "in 59 min · 9:59 AM"},
        {"starts in 59 min 1 s", now.addSecs(59 * 60 + 1), 30, "9:59 AM"},
        {"starts in an hour", now.addSecs(3600), 30, "10:00 AM"},
        {"runs", now.addSecs(-600), 30, "Now · until 9:20 AM"},
        {"ended while shown", now.addSecs(-3600), 30, "in 0 min · 8:00 AM"},
        {"ends now", now.addSecs(-1800), 30, "in 0 min · 8:30 AM"},
        {"tomorrow", localAt(9, 0).addDays(1), 30, "Tomorrow 9:00 AM"},
        {"tomorrow just after midnight", QDateTime(QDate(2026, 1, 6), QTime(0, 10)), 30, "Tomorrow 12:10 AM"},
        {"later in the week", localAt(15, 30).addDays(3), 30, "Thu 3:30 PM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(upNextTimeLine(event(c.start, c.minutes), now), QString::fromUtf8(c.line));
    }
}

TEST(UpNextRowText, DotTakesTheCalendarColourOrADimmedWhite)
{
    CalendarEventItem item = event(localAt(10, 0), 30);
    item.colorComponents = {0.2, 0.4, 1.0, 0.5};
    EXPECT_EQ(upNextDotColor(item), QColor::fromRgbF(0.2f, 0.4f, 1.0f));  // opaque, whatever the alpha
    item.colorComponents = {};
    EXPECT_EQ(upNextDotColor(item), QColor::fromRgbF(1, 1, 1, 0.6f));
}

namespace {

// The board's services on a virtual clock, asking no web service, and the cards its controls open.
struct HomeServices : SettingsFixture {
    HomeServices()
    {
        settings.setWeatherForecastBaseURL(QString());
        settings.setGeocodingBaseURL(QString());
    }
    void advance(double seconds) { scheduler.advance(seconds); }

    CalendarService calendar{scheduler};
    FocusTimerService focusTimer{scheduler};
    MediaRemoteService media{scheduler};
    NotificationInboxService inbox;
    TrayStore tray{scheduler};
    WeatherService weather{scheduler, settings};
    std::optional<IslandActivity> opened;
};

class HomeActivityViewTest : public ::testing::Test {
protected:
    HomeActivityViewTest() { h.settings.setCalendarEnabled(true); }

    QDateTime now() const { return h.scheduler.clock().wallNow(); }

    static UpNextRow* upNextOf(const HomeActivityView& board) { return qobject_cast<UpNextRow*>(board.upNext()); }

    std::unique_ptr<HomeActivityView> makeBoard(bool shown = true)
    {
        auto board = std::make_unique<HomeActivityView>(
            HomeSources{h.calendar, h.focusTimer, h.media, h.inbox, h.tray, h.weather}, h.settings, h.scheduler,
            HomeActions{.open = [this](IslandActivity card) { h.opened = card; }},
            UpNextRow::maker(h.scheduler, h.settings));
        board->resize(470, 160);
        if (shown) board->show();
        return board;
    }

    DefaultLocale english{kEnglish};
    HomeServices h;
};

}  // namespace

TEST_F(HomeActivityViewTest, ButtonsShowTheirCountsAndOnlyWhenTheyApply)
{
    auto board = makeBoard();
    EXPECT_EQ(board->trayButton()->label(), "");
    EXPECT_FALSE(board->messagesButton()->isVisibleTo(board.get()));
    EXPECT_TRUE(board->dictationButton()->isVisibleTo(board.get()));

    QList<TrayItem> items(12);
    for (qsizetype i = 0; i < items.size(); ++i) items[i].text = QStringLiteral("clip %1").arg(i);
    h.tray.setItems(items);
    QList<IslandNotification> messages(3);
    for (IslandNotification& message : messages) message.id = QUuid::createUuid();
    h.inbox.setNotifications(messages);
    h.settings.setTranscriptionEnabled(false);

    EXPECT_EQ(board->trayButton()->label(), "12");
    EXPECT_EQ(board->messagesButton()->label(), "3");
    EXPECT_EQ(board->messagesButton()->accessibleName(), "Messages: 3");
    EXPECT_TRUE(board->messagesButton()->isVisibleTo(board.get()));
    EXPECT_FALSE(board->dictationButton()->isVisibleTo(board.get()));
    // The shown buttons sit side by side against the trailing edge, none over another.
    EXPECT_EQ(board->messagesButton()->geometry().right(), board->width() - 1);
    EXPECT_LT(board->trayButton()->geometry().right(), board->messagesButton()->geometry().left());
    EXPECT_LT(board->focusButton()->geometry().right(), board->trayButton()->geometry().left());

    h.inbox.setNotifications({});
    h.tray.setItems({});
    EXPECT_FALSE(board->messagesButton()->isVisibleTo(board.get()));
    EXPECT_EQ(board->trayButton()->label(), "");
}

TEST_F(HomeActivityViewTest, EachControlTicksAndSelectsItsActivity)
{
    h.calendar.setEvents({event(now().addSecs(3600), 30)});
    MediaState playing;
    playing.title = QStringLiteral("Harbour Lights");
    playing.playbackRate = 1;
    h.media.setState(playing);
    QList<IslandNotification> messages(1);
    h.inbox.setNotifications(messages);
    auto board = makeBoard();
    ASSERT_NE(board->upNext(), nullptr);
    ASSERT_NE(board->glance(), nullptr);

    const auto click = [](QWidget* widget) {
        const QPointF centre = QRectF(widget->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    };
    const struct {
        const char* name;
        QWidget* control;
        IslandActivity opens;
    } cases[] = {
        {"glance", board->glance(), IslandActivity::media},
        {"up next", board->upNext(), IslandActivity::calendar},
        {"focus", board->focusButton(), IslandActivity::focus},
        {"dictation", board->dictationButton(), IslandActivity::transcribe},
        {"tray", board->trayButton(), IslandActivity::shelf},
        {"messages", board->messagesButton(), IslandActivity::notification},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.opened.reset();
        click(c.control);
        EXPECT_EQ(h.opened, c.opens);
    }
}

TEST_F(HomeActivityViewTest, FocusButtonCountsDownInOrangeWhileTheTimerRuns)
{
    auto board = makeBoard();
    FocusQuickButton* focus = board->focusButton();
    EXPECT_EQ(focus->label(), "Focus");
    EXPECT_EQ(focus->tint(), QColor::fromRgbF(1, 1, 1, 0.85f));

    h.focusTimer.start(25);
    EXPECT_EQ(focus->label(), "25:00");
    EXPECT_EQ(focus->tint(), QColor::fromRgbF(1.0f, 0.58f, 0.16f));
    h.advance(1);
    EXPECT_EQ(focus->label(), "24:59");
    h.focusTimer.pause();
    EXPECT_EQ(focus->label(), "Focus");
    EXPECT_EQ(focus->tint(), QColor::fromRgbF(1, 1, 1, 0.85f));
}

TEST_F(HomeActivityViewTest, UpNextShowsTheEventOrSaysWhyNot)
{
    CalendarService& calendar = h.calendar;
    auto board = makeBoard();
    const struct {
        bool setting;
        CalendarAuthorization access;
        const char* placeholder;
    } cases[] = {
        {true, CalendarAuthorization::fullAccess, "Nothing scheduled"},
        {false, CalendarAuthorization::fullAccess, "Calendar off"},
        {true, CalendarAuthorization::denied, "Calendar off"},
        {true, CalendarAuthorization::notDetermined, "Calendar off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placeholder);
        h.settings.setCalendarEnabled(c.setting);
        calendar.setAuthorizationStatus(c.access);
        EXPECT_EQ(board->upNext(), nullptr);
        EXPECT_EQ(board->placeholderText(), c.placeholder);
    }

    h.settings.setCalendarEnabled(true);
    calendar.setEvents({event(now().addSecs(600), 30)});
    ASSERT_NE(board->upNext(), nullptr);
    EXPECT_EQ(upNextOf(*board)->event().title, "Design review");
    EXPECT_EQ(board->placeholderText(), "");
    h.settings.setCalendarEnabled(false);
    EXPECT_EQ(board->upNext(), nullptr);
}

// A calendar file the user chose, removed and put back as a program rewrites it: the home card
// and the calendar card say the same, and both show the event again once the file is back.
TEST_F(HomeActivityViewTest, ACalendarFileRemovedAndPutBackIsShownAgainByBothCards)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("work.ics");
    const auto stamp = [](const QDateTime& time) {
        return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    };
    const QByteArray ics =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Lumeva tests//EN\r\nBEGIN:VEVENT\r\n"
        "UID:review\r\nSUMMARY:Design review\r\nDTSTART:" +
        stamp(now().addSecs(600)) + "\r\nDTEND:" + stamp(now().addSecs(2400)) + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const auto write = [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ics);
    };
    write();
    CalendarFileStore store(h.scheduler, CalendarLocations{{}, {}, {path}});
    CalendarService& calendar = h.calendar;
    calendar.attachStore(&store);
    auto board = makeBoard();
    const auto agree = [&](bool hasEvent) {
        return QTest::qWaitFor(
            [&] {
                h.scheduler.advance(CalendarFileStore::kChangeSettle);
                const CalendarBoardPlan plan = calendarBoardPlan(calendar, now());
                const bool listed = plan.kind == CalendarBoardPlan::Kind::board && !plan.rows.isEmpty();
                return !store.isReading() && (board->upNext() != nullptr) == hasEvent && listed == hasEvent;
            },
            5000);
    };
    calendar.refresh();
    ASSERT_TRUE(agree(true));

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(agree(false));
    EXPECT_EQ(board->placeholderText(), "Calendar off");

    write();
    EXPECT_TRUE(agree(true)) << "the file put back is read again";
    EXPECT_EQ(board->placeholderText(), "");
    calendar.attachStore(nullptr);
}

TEST_F(HomeActivityViewTest, DateRowCarriesTheTemperatureOnlyOnceThereIsOne)
{
    auto board = makeBoard();
    EXPECT_EQ(board->temperatureText(), std::nullopt);
    h.weather.setTemperatureC(-3);
    EXPECT_EQ(board->temperatureText(), "-3°");
}

// The board measures its texts when they change rather than on every layout and paint: once
// its clock has moved on to a wider time, and again once it has learnt the temperature (which
// makes the date row the widest of the left column), it draws as a board made at that moment.
TEST_F(HomeActivityViewTest, ABoardDrawsItsChangedTextsAsOneMadeWithThem)
{
    ManualClock& clock = h.scheduler.manualClock();
    const QDateTime longestDate(QDate(2026, 9, 30), QTime(9, 59, 30));  // "Wednesday, Sep 30"
    clock.setWallStart(longestDate.addMSecs(-qRound64(clock.continuous() * 1000)));
    auto board = makeBoard();
    ASSERT_EQ(board->clockText(), "9:59");
    h.advance(60);
    ASSERT_EQ(board->clockText(), "10:00");
    EXPECT_TRUE(rendered(*board) == rendered(*makeBoard())) << "the next minute";
    h.weather.setTemperatureC(-12);
    EXPECT_TRUE(rendered(*board) == rendered(*makeBoard())) << "a temperature";
}

TEST_F(HomeActivityViewTest, GlanceOnlyForAPlayingTrackWithATitle)
{
    auto board = makeBoard();
    const struct {
        const char* title;
        double rate;
        bool shows;
    } cases[] = {{"Harbour Lights", 1, true}, {"Harbour Lights", 0, false}, {"", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.rate > 0 ? " playing" : " paused"));
        MediaState state;
        state.title = QString::fromUtf8(c.title);
        state.playbackRate = c.rate;
        h.media.setState(state);
        EXPECT_EQ(board->glance() != nullptr, c.shows);
        if (c.shows) {
            EXPECT_EQ(board->glance()->accessibleName(), "Now playing: Harbour Lights");
        }
    }
}

TEST_F(HomeActivityViewTest, JoinAppearsAroundTheMeetingAndOpensOnlyWebLinks)
{
    OpenedLinks links;
    const struct {
        const char* link;
        bool opens;
    } cases[] = {
        {"https://meet.example.com/abc-defg", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        links.opened.clear();
        h.calendar.setEvents({event(now().addSecs(180), 30, QUrl(c.link))});
        auto board = makeBoard();
        ASSERT_NE(board->upNext(), nullptr);
        JoinButton* join = upNextOf(*board)->joinButton();
        EXPECT_FALSE(join->isVisibleTo(board.get()));
        h.advance(60);  // 120 s before the start
        EXPECT_TRUE(join->isVisibleTo(board.get()));
        emit join->clicked();
        EXPECT_EQ(links.opened, c.opens ? QList<QUrl>{QUrl(c.link)} : QList<QUrl>{});
        h.advance(120 + 30 * 60);  // the meeting has ended
        EXPECT_FALSE(join->isVisibleTo(board.get()));
    }
    // Without a link there is never a Join button.
    h.calendar.setEvents({event(now().addSecs(60), 30)});
    auto board = makeBoard();
    EXPECT_FALSE(upNextOf(*board)->joinButton()->isVisibleTo(board.get()));
}

TEST_F(HomeActivityViewTest, ClockTicksOnlyWhileOnScreenAndRepaintsOnlyOnChange)
{
    h.calendar.setEvents({event(now().addSecs(3600), 30)});
    auto board = makeBoard(false);
    EXPECT_FALSE(board->isTicking());
    EXPECT_FALSE(upNextOf(*board)->isTicking());

    board->show();
    EXPECT_TRUE(board->isTicking());
    EXPECT_TRUE(upNextOf(*board)->isTicking());
    QCoreApplication::processEvents();
    PaintCounter paints(*board);
    h.advance(5);  // the same minute, the same time line
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    const QString before = board->clockText();
    h.advance(60);
    QCoreApplication::processEvents();
    EXPECT_NE(board->clockText(), before);
    EXPECT_GT(paints.count, 0);

    board->hide();
    EXPECT_FALSE(board->isTicking());
    EXPECT_FALSE(upNextOf(*board)->isTicking());
    const QString hidden = board->clockText();
    h.advance(120);
    EXPECT_EQ(board->clockText(), hidden);
}

TEST(HomeIconButton, TicksBeforeItActsAndNamesItsLabel)
{
    SettingsFixture h;
    RecordingHaptics haptics;
    Haptics::install(&h.settings, &haptics);
    int ticksSeenByAction = -1;
    HomeIconButton button(
        QStringLiteral("tray.full.fill"), QStringLiteral("Open Tray"), Qt::white,
        [&] { ticksSeenByAction = haptics.ticks(); }, h.scheduler, h.settings);
    button.press();
    EXPECT_EQ(ticksSeenByAction, 1);
    EXPECT_EQ(button.accessibleName(), "Open Tray: ");
    const int bare = button.sizeHint().width();
    button.setLabel(QStringLiteral("12"));
    EXPECT_EQ(button.accessibleName(), "Open Tray: 12");
    EXPECT_GT(button.sizeHint().width(), bare);  // the label takes room; without one, only the symbol does
    Haptics::install(nullptr, nullptr);
}
