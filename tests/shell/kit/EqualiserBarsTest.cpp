#include "foundation/VirtualScheduler.h"
#include "platform/fakes/FakeFilmWindow.h"
#include "shell/kit/EqualiserBars.h"
#include "shell/kit/OwnGround.h"
#include "shell/PaintCounter.h"

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

TEST(EqualiserBarsTest, HeightsDanceBetweenRestAndTwelvePoints)
{
    EXPECT_DOUBLE_EQ(EqualiserBars::barHeight(0, 0), 3.5);
    EXPECT_NEAR(EqualiserBars::barHeight(1, 0), std::abs(std::sin(0.92)) * 8.5 + 3.5, 1e-12);
    EXPECT_NEAR(EqualiserBars::barHeight(0, std::acos(0.0) / 3.4), 12, 1e-9) << "the crest of bar 0";
    for (double t = 0; t < 5; t += 0.037) {
        for (int i = 0; i < EqualiserBars::barCount; ++i) {
            EXPECT_GE(EqualiserBars::barHeight(i, t), 3.5);
            EXPECT_LE(EqualiserBars::barHeight(i, t), 12);
        }
    }
    for (double height : EqualiserBars::barHeights(false, 1.234)) EXPECT_DOUBLE_EQ(height, 3.5);
}

TEST(EqualiserBarsTest, TimeRunsFromTheStartOf2001AndColoursDimAtRest)
{
    EXPECT_DOUBLE_EQ(EqualiserBars::danceTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10), Qt::UTC)), 10);
    EXPECT_DOUBLE_EQ(EqualiserBars::danceTime(QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC)), 86400);
    EXPECT_EQ(EqualiserBars::barColor(true), QColor::fromRgbF(1, 1, 1, 0.58f));
    EXPECT_EQ(EqualiserBars::barColor(false), QColor::fromRgbF(1, 1, 1, 0.28f));
}

TEST(EqualiserBarsTest, DrawsEachBarAtItsHeightCentredInTheFrame)
{
    // Four times larger, so heights can be measured to a quarter of a point.
    constexpr int scale = 4;
    const double t = 12.3;
    QImage image(18 * scale, 14 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    EqualiserBars::paint(painter, QRectF(0, 0, 18, 14), true, t);
    painter.end();

    const double left = (18 - (5 * 1.5 + 4 * 2.5)) / 2;
    for (int i = 0; i < EqualiserBars::barCount; ++i) {
        const int x = int((left + i * 4 + 0.75) * scale);
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) < 128) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        ASSERT_GE(top, 0) << "bar " << i;
        EXPECT_NEAR(double(bottom - top + 1) / scale, EqualiserBars::barHeight(i, t), 0.5) << "bar " << i;
        EXPECT_NEAR((top + bottom + 1) / 2.0 / scale, 7, 0.5) << "bar " << i;
    }
}

// A dancing frame blends copies of bars drawn once; its pixels are those the bars drawn afresh
// would have, at every moment and device pixel ratio.
TEST(EqualiserBarsTest, ADancingFrameMatchesTheBarsDrawnAfresh)
{
    for (const QRectF frame : {QRectF(0, 0, 18, 14), QRectF(0, 0, 19, 14), QRectF(0, 0, 20, 15)})
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            for (const double t : {0.0, 0.21, 12.3, 12.345, 600.07}) {
                const auto draw = [&](bool copies) {
                    QImage image((frame.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(ratio);
                    image.fill(Qt::black);
                    QPainter painter(&image);
                    if (copies) {
                        EqualiserBars::paintDancing(painter, frame, t, ratio);
                    } else {
                        EqualiserBars::paint(painter, frame, true, t);
                    }
                    return image;
                };
                const QImage afresh = draw(false);
                const QImage copies = draw(true);
                int worst = 0;
                for (int y = 0; y < afresh.height(); ++y) {
                    for (int x = 0; x < afresh.width(); ++x) {
                        worst = std::max(worst, std::abs(qGray(afresh.pixel(x, y)) - qGray(copies.pixel(x, y))));
                    }
                }
                EXPECT_LE(worst, 12) << "frame " << frame.width() << "x" << frame.height() << ", ratio " << ratio
                                     << ", t " << t;
            }
        }
}

// Frames tick only while the bars are both active and on screen.
TEST(EqualiserBarsTest, TicksOnlyWhileActiveAndVisible)
{
    VirtualScheduler scheduler;
    EqualiserBars bars(scheduler, true);
    EXPECT_FALSE(bars.isAnimating()) << "not on screen yet";

    bars.show();
    EXPECT_TRUE(bars.isAnimating());
    bars.setActive(false);
    EXPECT_FALSE(bars.isAnimating());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no timer at rest";

    bars.setActive(true);
    EXPECT_TRUE(bars.isAnimating());
    bars.hide();
    EXPECT_FALSE(bars.isAnimating());
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    EqualiserBars resting(scheduler, false);
    resting.show();
    EXPECT_FALSE(resting.isAnimating());
}

// Bars on the island's solid body in a window of their own, a widget beside them that can be put
// over them, and the fake films they make: `filmsRun` says whether those run on their own.
struct BarsOnTheBody {
    BarsOnTheBody(Scheduler& scheduler, bool filmsRun)
    {
        window.resize(60, 30);
        body = new QWidget(&window);
        body->setGeometry(window.rect());
        OwnGround::markSolidBody(*body);
        bars = new EqualiserBars(scheduler, true, body);
        bars->move(20, 8);
        cover = new QWidget(body);
        cover->setGeometry(0, 0, 10, 10);
        bars->setFilmMaker([this, filmsRun](QWindow&) {
            ++made;
            auto fake = std::make_unique<FakeFilmWindow>();
            fake->runs = filmsRun;
            film = fake.get();
            return fake;
        });
    }

    QWidget window;
    QWidget* body = nullptr;
    EqualiserBars* bars = nullptr;
    QWidget* cover = nullptr;
    FakeFilmWindow* film = nullptr;
    int made = 0;
};

// The film's frame for a moment holds that moment's heights, within half a frame's step of the
// dance, on any day and before the reference moment too.
TEST(EqualiserBarsTest, TheFilmFrameForAMomentHoldsThatMomentsHeights)
{
    const double halfStep = 8.5 * 3.4 * EqualiserBars::period / EqualiserBars::filmFrames / 2;
    for (const double t : {0.0, 0.01, 0.4619, 0.4620, 0.9239, 12.345, 600.07, -3.3, 788918400.123, 788918400.9}) {
        const int frame = EqualiserBars::filmFrame(t);
        ASSERT_GE(frame, 0) << t;
        ASSERT_LT(frame, EqualiserBars::filmFrames) << t;
        for (int i = 0; i < EqualiserBars::barCount; ++i) {
            EXPECT_NEAR(EqualiserBars::barHeight(i, EqualiserBars::filmFrameTime(frame)),
                        EqualiserBars::barHeight(i, t), halfStep + 1e-6)
                << "t " << t << ", bar " << i;
        }
    }
}

// On the island's body with nothing over them, the bars show their film (on a display server that
// doesn't run it on its own): frames pick the film's frame for the moment, and nothing repaints. Whatever comes over
// them (another widget, a morph, the bars going to rest or out of view) hides the film, and painting takes over.
TEST(EqualiserBarsTest, ShowTheirFilmWhileBareAndPaintOtherwise)
{
    VirtualScheduler scheduler;
    BarsOnTheBody scene(scheduler, false);
    QWidget& window = scene.window;
    QWidget* body = scene.body;
    EqualiserBars* bars = scene.bars;
    QWidget* cover = scene.cover;
    FakeFilmWindow*& film = scene.film;
    const int& made = scene.made;
    PaintCounter paints(*bars);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A frame, with what Qt posted before it delivered first, as the event loop does.
    const auto tick = [&] {
        QCoreApplication::processEvents();
        paints.count = 0;
        scheduler.advance(EqualiserBars::frameInterval);
    };
    tick();
    ASSERT_NE(film, nullptr);
    EXPECT_TRUE(bars->isShowingFilm());
    EXPECT_TRUE(film->visible);
    EXPECT_EQ(film->rect, QRect(20, 8, 18, 14));
    ASSERT_EQ(film->frames.size(), std::size_t(EqualiserBars::filmFrames));
    EXPECT_EQ(film->frames.front().size(), QSize(18, 14));
    EXPECT_EQ(film->frame, EqualiserBars::filmFrame(EqualiserBars::danceTime(scheduler.clock().wallNow())));
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(film->frame, EqualiserBars::filmFrame(EqualiserBars::danceTime(scheduler.clock().wallNow())));
    EXPECT_GE(film->framesShown, 10);
    bars->move(24, 8);
    EXPECT_EQ(film->rect, QRect(24, 8, 18, 14)) << "the film follows the bars at once";
    body->move(2, 0);
    EXPECT_EQ(film->rect, QRect(26, 8, 18, 14)) << "and what holds them";
    body->move(0, 0);

    // What hides the film, each undone before the next.
    const std::vector<std::pair<const char*, std::function<void(bool)>>> coverings{
        {"a widget over the bars",
         [&](bool on) { cover->setGeometry(on ? QRect(30, 10, 10, 10) : QRect(0, 0, 10, 10)); }},
        {"a morph around them", [&](bool on) { body->setGraphicsEffect(on ? new QGraphicsOpacityEffect : nullptr); }},
        {"an outline cutting them", [&](bool on) { body->setMask(on ? QRegion(0, 0, 30, 30) : QRegion()); }},
    };
    for (const auto& [what, covering] : coverings) {
        covering(true);
        tick();
        EXPECT_FALSE(film->visible) << what;
        EXPECT_GE(paints.count, 1) << what;
        covering(false);
        tick();
        EXPECT_TRUE(film->visible) << what;
        EXPECT_EQ(paints.count, 0) << what;
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(film->loads, 1) << "one film serves every return";

    bars->setActive(false);
    EXPECT_FALSE(film->visible);
    bars->setActive(true);
    tick();
    EXPECT_TRUE(film->visible);
    bars->hide();
    EXPECT_FALSE(film->visible);
}

// Where the display server runs the film on its own, no frame ticks: the film is handed the
// frames of the next seconds every few seconds, each the dance's frame for its moment. Whatever makes the bars paint
// again (something over them, the film refusing) brings the frames back at once; resting or out
// of view, the film goes at once and nothing ticks.
TEST(EqualiserBarsTest, HandTheFilmSecondsAheadEveryFewSecondsWhereItRunsOnItsOwn)
{
    VirtualScheduler scheduler;
    BarsOnTheBody scene(scheduler, true);
    QWidget& window = scene.window;
    EqualiserBars* bars = scene.bars;
    QWidget* cover = scene.cover;
    FakeFilmWindow*& film = scene.film;
    PaintCounter paints(*bars);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto pass = [&](double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += EqualiserBars::frameInterval) {
            QCoreApplication::processEvents();
            scheduler.advance(EqualiserBars::frameInterval);
        }
    };
    const auto danceNow = [&] { return EqualiserBars::danceTime(scheduler.clock().wallNow()); };

    pass(EqualiserBars::frameInterval);
    ASSERT_NE(film, nullptr);
    ASSERT_TRUE(bars->isFilmRunning());
    EXPECT_TRUE(film->visible);
    EXPECT_EQ(film->plays, 1);
    EXPECT_DOUBLE_EQ(film->playedInterval, EqualiserBars::frameInterval);
    EXPECT_GT(film->playedAhead, EqualiserBars::filmRefill) << "past the next handing";
    for (const double s : {0.0, 0.1, 0.5, 1.2, EqualiserBars::filmRefill + 0.2}) {
        EXPECT_EQ(film->playedFrameAt(s), EqualiserBars::filmFrame(danceNow() + s)) << s << " s ahead";
    }
    EXPECT_EQ(scheduler.pendingCount(), 1u);

    paints.count = 0;
    pass(12.5);
    EXPECT_EQ(film->plays, 1 + int(12.5 / EqualiserBars::filmRefill)) << "once a handing";
    EXPECT_LE(film->plays, 5) << "each handing wakes the app, and the blank it asks for again";
    EXPECT_EQ(film->framesShown, 0);
    EXPECT_EQ(paints.count, 0);

    cover->setGeometry(30, 10, 10, 10);
    QCoreApplication::processEvents();
    EXPECT_FALSE(film->visible) << "covered, at once";
    paints.count = 0;
    pass(0.1);
    EXPECT_GE(paints.count, 2) << "painted frame by frame";
    cover->setGeometry(0, 0, 10, 10);
    pass(0.1);
    EXPECT_TRUE(bars->isFilmRunning());
    EXPECT_TRUE(film->visible);

    film->runs = false;
    pass(EqualiserBars::filmRefill);
    EXPECT_FALSE(bars->isFilmRunning()) << "refused, the film";
    EXPECT_TRUE(bars->isShowingFilm());
    const int shown = film->framesShown;
    pass(0.5);
    EXPECT_GE(film->framesShown - shown, 10) << "shows frame by frame";
    film->runs = true;
    pass(0.1);
    ASSERT_TRUE(bars->isFilmRunning());

    bars->setActive(false);
    EXPECT_FALSE(film->visible);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    bars->setActive(true);
    pass(0.1);
    EXPECT_TRUE(film->visible);
    bars->hide();
    EXPECT_FALSE(film->visible);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// A window system that can't hold the film leaves the bars painting every frame.
TEST(EqualiserBarsTest, PaintEveryFrameWhereTheFilmIsRefused)
{
    VirtualScheduler scheduler;
    QWidget body;
    OwnGround::markSolidBody(body);
    auto* bars = new EqualiserBars(scheduler, true, &body);
    int loads = 0;
    bars->setFilmMaker([&](QWindow&) {
        auto film = std::make_unique<FakeFilmWindow>();
        film->accepts = false;
        ++loads;
        return film;
    });
    body.show();
    for (int i = 0; i < 5; ++i) scheduler.advance(EqualiserBars::frameInterval);
    EXPECT_FALSE(bars->isShowingFilm());
    EXPECT_TRUE(bars->isAnimating());
    EXPECT_EQ(loads, 1);
}

}  // namespace
