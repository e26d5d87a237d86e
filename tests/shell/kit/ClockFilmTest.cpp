#include "foundation/VirtualScheduler.h"
#include "platform/fakes/FakeFilmWindow.h"
#include "shell/kit/ClockFilm.h"
#include "shell/kit/OwnGround.h"
#include "shell/PaintCounter.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

namespace {

// A countdown to `start`: its picture changes as the whole seconds left do; `asked` counts the
// changes looked for, `painted` the pictures made.
ClockFilm::Timeline countdownTo(const QDateTime& start, int& asked, int& painted)
{
    return {
        [start, &asked](const QDateTime& at) -> std::optional<double> {
            ++asked;
            const qint64 ms = at.msecsTo(start);
            if (ms < 1000) return std::nullopt;
            return double(ms % 1000 + 1) / 1000;
        },
        [&painted](QPainter& painter, const QDateTime&) {
            ++painted;
            painter.fillRect(QRect(0, 0, 4, 4), Qt::white);
        },
    };
}

// A small widget on the island's solid body in a window of its own, a widget beside it that can
// be put over it, and the fake films its clock film makes.
struct FilmedWidget {
    FilmedWidget(VirtualScheduler& scheduler, bool filmsRun)
        : scheduler(scheduler)
        , film(*widgetOn(), scheduler, [this] { ++lost; })
    {
        film.setFilmMaker([this, filmsRun](QWindow&) {
            auto fake = std::make_unique<FakeFilmWindow>();
            fake->runs = filmsRun;
            made = fake.get();
            return fake;
        });
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
        paints = std::make_unique<PaintCounter>(*widget);
    }

    // Plays a countdown to `ms` from now.
    bool playCountdown(qint64 ms)
    {
        return film.play(countdownTo(scheduler.clock().wallNow().addMSecs(ms), asked, painted));
    }

    QWidget* widgetOn()
    {
        window.resize(80, 30);
        body = new QWidget(&window);
        body->setGeometry(window.rect());
        OwnGround::markSolidBody(*body);
        widget = new QWidget(body);
        widget->setGeometry(20, 8, 30, 14);
        cover = new QWidget(body);
        cover->setGeometry(0, 0, 10, 10);
        return widget;
    }

    VirtualScheduler& scheduler;
    QWidget window;
    QWidget* body = nullptr;
    QWidget* widget = nullptr;
    QWidget* cover = nullptr;
    ClockFilm film;
    bool exposed = false;
    std::unique_ptr<PaintCounter> paints;
    int asked = 0;
    int painted = 0;
    FakeFilmWindow* made = nullptr;
    int lost = 0;
};

}  // namespace

// Where the display server runs films, the coming minute of a countdown is handed over at once,
// a picture for each second; the app wakes once before the film ends to make the next, and the
// widget never repaints.
TEST(ClockFilmTest, HandsTheServerAMinuteOfPicturesAndWakesBeforeItEnds)
{
    VirtualScheduler scheduler;
    FilmedWidget scene(scheduler, true);
    ASSERT_TRUE(scene.exposed);
    // 600.3 s to go: the first change comes after 0.301 s, then one each second.
    ASSERT_TRUE(scene.playCountdown(600'300));
    FakeFilmWindow* film = scene.made;
    ASSERT_NE(film, nullptr);
    EXPECT_TRUE(scene.film.isRunning());
    EXPECT_EQ(film->loads, 1);
    EXPECT_EQ(film->frames.size(), 61u);
    EXPECT_EQ(scene.painted, 61);
    EXPECT_EQ(film->frames.front().size(), QSize(30, 14));
    EXPECT_EQ(film->rect, QRect(20, 8, 30, 14));
    EXPECT_EQ(film->plays, 1);
    EXPECT_NEAR(film->playedAhead, 60.301, 1e-6);
    for (const auto& [s, frame] : std::vector<std::pair<double, int>>{
             {0, 0}, {0.3, 0}, {0.302, 1}, {1.3, 1}, {1.302, 2}, {58.302, 59}, {60, 60}}) {
        EXPECT_EQ(film->playedFrameAt(s), frame) << s << " s ahead";
    }

    EXPECT_EQ(scheduler.pendingCount(), 1u) << "one wake, before the film ends";
    scheduler.advance(55);
    EXPECT_EQ(film->loads, 1);
    EXPECT_EQ(film->plays, 1);
    scheduler.advance(0.31);
    EXPECT_EQ(film->loads, 2) << "made afresh five seconds before its end";
    EXPECT_EQ(film->plays, 2);
    EXPECT_EQ(film->playedFrameAt(0), 0);
    EXPECT_EQ(scene.paints->count, 0);

    // Past the countdown's last change, the film holds its last picture.
    scheduler.advance(600);
    EXPECT_TRUE(scene.film.isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "a picture that stays needs no wake";
    EXPECT_EQ(scene.paints->count, 0);
}

// Where the server doesn't run the film, each change shows the film's next frame, with no
// repaint; what comes over the widget takes the film away and the widget paints again.
TEST(ClockFilmTest, ShowsEachChangeItselfWhereTheServerWontAndGivesWayToWhatComesOver)
{
    VirtualScheduler scheduler;
    FilmedWidget scene(scheduler, false);
    ASSERT_TRUE(scene.exposed);
    ASSERT_TRUE(scene.playCountdown(600'300));
    FakeFilmWindow* film = scene.made;
    EXPECT_TRUE(scene.film.isPlaying());
    EXPECT_FALSE(scene.film.isRunning());
    EXPECT_EQ(film->frame, 0);
    EXPECT_TRUE(film->visible);
    scheduler.advance(0.31);
    EXPECT_EQ(film->frame, 1);
    scheduler.advance(1);
    EXPECT_EQ(film->frame, 2);
    EXPECT_EQ(film->loads, 1);
    EXPECT_EQ(scene.paints->count, 0);

    scene.cover->setGeometry(18, 6, 10, 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(scene.lost, 1);
    EXPECT_FALSE(film->visible);
    EXPECT_FALSE(scene.film.isPlaying());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    const int asked = scene.asked;
    EXPECT_FALSE(scene.playCountdown(100'000)) << "no film while covered";
    EXPECT_EQ(scene.asked, asked) << "nothing of a film that can't stand is made";
    EXPECT_FALSE(film->visible);

    scene.cover->hide();
    ASSERT_TRUE(scene.playCountdown(100'000));
    EXPECT_TRUE(scene.made->visible);
    scene.widget->hide();
    EXPECT_EQ(scene.lost, 2);
    EXPECT_FALSE(scene.made->visible) << "out of view with its widget";
}

// Changes that come faster than a second fill the film's frames before its minute is up: it is
// made again once at least half of it has played.
TEST(ClockFilmTest, AFilmOfQuickChangesIsMadeAgainHalfwayAtTheLatest)
{
    VirtualScheduler scheduler;
    FilmedWidget scene(scheduler, true);
    int painted = 0;
    ClockFilm::Timeline quick{[](const QDateTime&) { return std::optional<double>(0.25); },
                              [&painted](QPainter&, const QDateTime&) { ++painted; }};
    ASSERT_TRUE(scene.film.play(quick));
    EXPECT_EQ(scene.made->frames.size(), std::size_t(ClockFilm::mostFrames));
    EXPECT_NEAR(scene.made->playedAhead, 16, 1e-9);
    scheduler.advance(10.9);
    EXPECT_EQ(scene.made->loads, 1);
    scheduler.advance(0.2);
    EXPECT_EQ(scene.made->loads, 2);
}
