#include "shell/media/NowPlayingActivityView.h"

#include "media/MediaRemoteService.h"
#include "shell/island/IslandMotion.h"
#include "shell/kit/ArtworkView.h"
#include "shell/stage/ExpandedIslandView.h"
#include "shell/stage/IslandRootView.h"
#include "shell/kit/IslandLabel.h"
#include "shell/PaintCounter.h"
#include "platform/fakes/FakeFilmWindow.h"
#include "platform/fakes/FakeMediaPlayers.h"
#include "shell/kit/ClockFilm.h"
#include "support/AppModelHarness.h"
#include "support/PassFrames.h"
#include "support/ShownRoot.h"

#include <QAbstractButton>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using island::IslandActivity;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

TEST(NowPlayingRules, TimesReadAsMinutesAndSecondsRoundedToTheNearestSecond)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},
        {0.4, "0:00"},
        {0.5, "0:01"},  // halves away from zero
        {59.4, "0:59"},
        {59.5, "1:00"},
        {61, "1:01"},
        {3600, "60:00"},  // no hours
        {6000.2, "100:00"},
        {-5, "0:00"},
        {-0.4, "0:00"},  // rounds to a negative zero, still read as 0
        {kNaN, "0:00"},
        {kInfinity, "0:00"},
        {-kInfinity, "0:00"},
        // Beyond what whole seconds hold: the largest that they do, never a wrapped or
        // negative number.
        {9223372036854775808.0, "153722867280912913:04"},
        {1e300, "153722867280912913:04"},
    };
    for (const auto& c : cases) EXPECT_EQ(NowPlayingActivityView::formatTime(c.seconds), c.text) << c.seconds;
}

TEST(NowPlayingRules, TheCapsuleFillsWithTheElapsedShareOfTheDuration)
{
    const struct {
        double elapsed;
        double duration;
        double fraction;
    } cases[] = {
        {50, 100, 0.5}, {0, 100, 0},    {30, 0, 0},  // no duration: empty while time still counts
        {30, -4, 0},    {150, 100, 1},               // past the end: stays full
        {-3, 100, 0},   {kNaN, 100, 0}, {30, kNaN, 0}, {kInfinity, 100, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NowPlayingActivityView::progressFraction(c.elapsed, c.duration), c.fraction)
            << c.elapsed << " of " << c.duration;
    }
}

TEST(NowPlayingRules, ProgressPastTheEndKeepsCountingWithNothingRemaining)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    MediaState state;
    state.duration = 120;
    state.elapsed = 100;
    state.playbackRate = 1;
    state.updatedAt = now.addSecs(-61);
    EXPECT_EQ(NowPlayingActivityView::progress(state, now), (NowPlayingActivityView::Progress{"2:41", "-0:00", 1}));

    state.duration = 0;  // a stream without a length
    EXPECT_EQ(NowPlayingActivityView::progress(state, now), (NowPlayingActivityView::Progress{"2:41", "-0:00", 0}));

    EXPECT_EQ(NowPlayingActivityView::progress(MediaState::placeholder(), now),
              (NowPlayingActivityView::Progress{"0:00", "-0:00", 0}));
}

TEST(NowPlayingRules, ControlLabels)
{
    const struct {
        const char* symbol;
        const char* label;
    } cases[] = {
        {"backward.fill", "Previous"}, {"forward.fill", "Next"}, {"pause.fill", "Pause"},
        {"play.fill", "Play"},         {"shuffle", "shuffle"},
    };
    for (const auto& c : cases) EXPECT_EQ(NowPlayingActivityView::controlLabel(c.symbol), c.label);
}

// The players the service asks, on a virtual clock.
struct MediaPlayersOnAClock {
    void advance(double seconds) { scheduler.advance(seconds); }

    VirtualScheduler scheduler;
    FakeMediaPlayers mediaPlayers;  // no player until the test adds one
};

class NowPlayingActivityViewTest : public ::testing::Test {
protected:
    NowPlayingActivityViewTest()
    {
        view.resize(360, 150);
        view.show();
        QCoreApplication::processEvents();
    }

    // A track that started playing `elapsed` seconds in, now.
    MediaState track(double rate, double elapsed = 10)
    {
        MediaState state;
        state.title = "Harbour Lights";
        state.artist = "The Quiet Tide";
        state.duration = 200;
        state.elapsed = elapsed;
        state.playbackRate = rate;
        state.sourceBundleIdentifier = "org.example.player";
        state.updatedAt = h.scheduler.clock().wallNow();
        return state;
    }

    QAbstractButton* button(const char* label) const
    {
        for (QAbstractButton* b : view.findChildren<QAbstractButton*>())
            if (b->accessibleName() == label) return b;
        return nullptr;
    }

    QStringList texts() const
    {
        QStringList shown;
        for (const IslandLabel* label : view.findChildren<IslandLabel*>()) shown << label->text();
        return shown;
    }

    MediaPlayersOnAClock h;
    MediaRemoteService media{h.scheduler, &h.mediaPlayers};
    NowPlayingActivityView view{media, h.scheduler};
};

TEST_F(NowPlayingActivityViewTest, NothingPlayingShowsThePlaceholderAndAPlayButton)
{
    EXPECT_EQ(texts(), QStringList({"Nothing Playing", "Start audio in a music player, Spotify, or a browser"}));
    EXPECT_TRUE(view.findChild<ArtworkView*>()->image().isNull());  // the cover's fallback
    ASSERT_TRUE(button("Play"));
    EXPECT_FALSE(button("Pause"));
    EXPECT_FALSE(view.isTicking());
}

TEST_F(NowPlayingActivityViewTest, FollowsTheServiceState)
{
    MediaState playing = track(1);
    playing.artwork = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    playing.artwork.fill(Qt::red);
    media.setState(playing);
    EXPECT_EQ(texts(), QStringList({"Harbour Lights", "The Quiet Tide"}));
    EXPECT_FALSE(view.findChild<ArtworkView*>()->image().isNull());
    EXPECT_TRUE(button("Pause"));
    EXPECT_FALSE(button("Play"));

    media.setState(track(0));
    EXPECT_TRUE(button("Play"));
    EXPECT_TRUE(view.findChild<ArtworkView*>()->image().isNull());
}

TEST_F(NowPlayingActivityViewTest, EachButtonSaysWhatItDoesAsTooltipAndAccessibleName)
{
    media.setState(track(1));
    QStringList labels;
    for (const QAbstractButton* b : view.findChildren<QAbstractButton*>()) {
        EXPECT_EQ(b->toolTip(), b->accessibleName());
        labels << b->accessibleName();
    }
    EXPECT_EQ(labels, QStringList({"Previous", "Pause", "Next"}));
}

TEST_F(NowPlayingActivityViewTest, TheCoverLeadsAndTheButtonsSitInTheMiddleAtTheirSizes)
{
    const ArtworkView* cover = view.findChild<ArtworkView*>();
    EXPECT_EQ(cover->geometry().size(), QSize(48, 48));
    EXPECT_EQ(cover->x(), 0);
    const IslandLabel* title = view.findChildren<IslandLabel*>().first();
    EXPECT_EQ(title->x(), 48 + 10);
    EXPECT_EQ(title->geometry().right() + 1, view.width());

    QList<int> sides;
    for (const QAbstractButton* b : view.findChildren<QAbstractButton*>()) sides << b->width();
    EXPECT_EQ(sides, QList<int>({32, 38, 32}));
    EXPECT_NEAR(button("Play")->geometry().center().x(), view.width() / 2, 1);
    // Top to bottom: cover, progress, buttons, with the room left shared between the gaps.
    const double coverGap = view.progressRect().top() - cover->geometry().bottom() - 1;
    const double buttonsGap = button("Play")->y() - view.progressRect().bottom();
    EXPECT_GE(coverGap, 8);
    EXPECT_NEAR(coverGap, buttonsGap, 1);
    EXPECT_NEAR(view.height() - button("Play")->geometry().bottom() - 1, 12, 1);
}

TEST_F(NowPlayingActivityViewTest, ButtonsSendTheirCommandsThroughTheService)
{
    media.start();
    for (const MediaState& state : {MediaState::placeholder(), track(1)}) {
        media.setState(state);
        h.mediaPlayers.commands.clear();
        const int reads = h.mediaPlayers.reads;
        // Anywhere in a button's square counts, not only on its glyph.
        for (const char* label : {"Previous", state.isPlaying() ? "Pause" : "Play", "Next"})
            QTest::mouseClick(button(label), Qt::LeftButton, {}, QPoint(1, 1));
        const QString source = state.sourceBundleIdentifier;
        EXPECT_EQ(h.mediaPlayers.commands, (QList<std::pair<QString, MediaCommand>>{{source, MediaCommand::Previous},
                                                                                    {source, MediaCommand::PlayPause},
                                                                                    {source, MediaCommand::Next}}));
        h.advance(0.35);  // play/pause asks the players again
        EXPECT_EQ(h.mediaPlayers.reads, reads + 1);
    }
}

TEST(NowPlayingRules, TheLineMovesOnOnceASecondAsTheElapsedTimeReadsAnotherAndTwiceForAFastFill)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const auto playing = [&](double elapsed, double duration, double rate = 1) {
        MediaState state;
        state.elapsed = elapsed;
        state.duration = duration;
        state.playbackRate = rate;
        state.updatedAt = now;
        return state;
    };
    const struct {
        MediaState state;
        double pixels;
        double seconds;  // until the line moves on
    } cases[] = {
        {playing(10.2, 200), 100, 0.3},      // both times read 0:11 and -3:09 at 10.5 s
        {playing(10.2, 199.8), 100, 0.3},    // -3:10 turns -3:09 at 10.3 s, shown with 0:11
        {playing(10.9, 200), 300, 0.6},      // 1.5 pixels a second: with the next second
        {playing(10.9, 200), 1000, 0.1},     // 5 pixels a second: at the half second too
        {playing(10.2, 200), 1000, 0.3},     // the half second is the elapsed time's
        {playing(10.2, 200, 2), 100, 0.15},  // twice as fast
        {playing(250, 200), 100, 0.5},       // past the end the elapsed time still moves
        {playing(10.2, 0), 100, 0.3},        // no duration: no fill
    };
    for (const auto& c : cases) {
        const auto next = NowPlayingActivityView::untilNextChange(c.state, now, c.pixels);
        ASSERT_TRUE(next);
        EXPECT_GT(*next, c.seconds) << c.state.elapsed << " of " << c.state.duration;
        EXPECT_LT(*next, c.seconds + 0.01) << c.state.elapsed << " of " << c.state.duration;
    }
    EXPECT_FALSE(NowPlayingActivityView::untilNextChange(playing(10, 200, 0), now, 300)) << "paused";
    EXPECT_EQ(NowPlayingActivityView::filledPixels(0.5049, 100), 50);
    EXPECT_EQ(NowPlayingActivityView::filledPixels(2, 100), 100);
}

TEST_F(NowPlayingActivityViewTest, TheProgressLineMovesOnOnlyWhileShownAndPlaying)
{
    media.setState(track(1));
    EXPECT_TRUE(view.isTicking());
    QCoreApplication::processEvents();
    {
        // Frame by frame for five seconds, what the card shows against what was painted: a paint
        // for each change of the line's pixels and for nothing else, and only within the line.
        struct PaintAreas : QObject {
            QWidget* view;
            QList<QRect> areas;  // in the card's coordinates
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
                auto* widget = static_cast<QWidget*>(watched);
                if (widget == view || view->isAncestorOf(widget)) {
                    const QRect area = static_cast<QPaintEvent*>(event)->rect();
                    areas << QRect(widget->mapTo(view, area.topLeft()), area.size());
                }
                return false;
            }
        } painted;
        painted.view = &view;
        const QRect line = view.progressRect().toAlignedRect().adjusted(-1, -1, 1, 1);
        QImage shown = view.grab(line).toImage();
        int changes = 0;
        qApp->installEventFilter(&painted);
        for (int frame = 0; frame < 5 * 60; ++frame) {
            h.advance(1.0 / 60);
            QCoreApplication::processEvents();
            // The line moves on a few milliseconds past each change (times are whole milliseconds):
            // it is compared once that moment is over.
            h.advance(0.006);
            QCoreApplication::processEvents();
            qApp->removeEventFilter(&painted);  // the grab paints as well
            const QImage now = view.grab(line).toImage();
            qApp->installEventFilter(&painted);
            if (now != shown) ++changes;
            shown = now;
        }
        qApp->removeEventFilter(&painted);
        EXPECT_GE(changes, 5) << "a move each second";
        EXPECT_LE(changes, 10) << "at most one more at each half second, for the fill";
        EXPECT_EQ(painted.areas.size(), changes);
        for (const QRect& area : std::as_const(painted.areas)) EXPECT_TRUE(line.contains(area)) << area.y();
    }

    media.setState(track(0));  // paused: the times and the capsule stand still
    EXPECT_FALSE(view.isTicking());
    QCoreApplication::processEvents();
    {
        PaintCounter paints(view);
        passFrames(h.scheduler, 3);
        EXPECT_EQ(paints.count, 0);
    }

    media.setState(track(1));
    const std::size_t pending = h.scheduler.pendingCount();
    view.hide();
    EXPECT_FALSE(view.isTicking());
    EXPECT_EQ(h.scheduler.pendingCount(), pending - 1);
    view.show();
    EXPECT_TRUE(view.isTicking());
}

// Where a film can stand for the line, its coming minute plays as one, a frame for each moment
// its elapsed time reads another second; the card repaints nothing while it plays. A pause
// takes the film away and the line is painted as it stands.
TEST_F(NowPlayingActivityViewTest, WhereAFilmCanStandTheLinesComingMinutePlaysAsOne)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    FakeFilmWindow* film = nullptr;
    view.progressFilm().setFilmMaker([&film](QWindow&) {
        auto fake = std::make_unique<FakeFilmWindow>();
        fake->runs = true;
        film = fake.get();
        return fake;
    });
    const MediaState playing = track(1, 10.4);
    media.setState(playing);
    QCoreApplication::processEvents();
    ASSERT_NE(film, nullptr);
    ASSERT_TRUE(view.progressFilm().isRunning());
    EXPECT_TRUE(view.isTicking());
    EXPECT_GE(film->frames.size(), 60u);
    // As the painted line does, the film moves on within a few milliseconds of each change of the
    // elapsed time, and at no other moment.
    const QDateTime filmed = h.scheduler.clock().wallNow();
    std::vector<int> textChanges;
    std::vector<int> frameChanges;
    for (int ms = 1; ms < 55'000; ++ms) {
        if (NowPlayingActivityView::progress(playing, filmed.addMSecs(ms)).elapsed !=
            NowPlayingActivityView::progress(playing, filmed.addMSecs(ms - 1)).elapsed) {
            textChanges.push_back(ms);
        }
        if (film->playedFrameAt(ms / 1000.0) != film->playedFrameAt((ms - 1) / 1000.0)) frameChanges.push_back(ms);
    }
    ASSERT_EQ(frameChanges.size(), textChanges.size());
    for (std::size_t i = 0; i < textChanges.size(); ++i) {
        EXPECT_GE(frameChanges[i], textChanges[i]);
        EXPECT_LE(frameChanges[i], textChanges[i] + 10);
    }

    {
        PaintCounter paints(view);
        passFrames(h.scheduler, 30);
        EXPECT_EQ(paints.count, 0);
    }
    EXPECT_EQ(film->loads, 1);
    h.advance(30);
    EXPECT_EQ(film->loads, 2) << "made afresh before its end";

    PaintCounter paints(view);
    media.setState(track(0, 70));
    QCoreApplication::processEvents();
    EXPECT_FALSE(film->visible);
    EXPECT_FALSE(view.isTicking());
    EXPECT_GE(paints.count, 1) << "the line painted as it stands";
}

TEST_F(NowPlayingActivityViewTest, TheSameStatePublishedAgainRepaintsNothing)
{
    media.setState(track(0));
    QCoreApplication::processEvents();
    PaintCounter paints(view);
    media.setState(media.state());
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
}

TEST(NowPlayingCard, TheExpandedMediaActivityShowsTheNowPlayingView)
{
    AppModelHarness h;
    h.model.select(IslandActivity::media);
    ExpandedIslandView expanded(h.model, h.scheduler);
    EXPECT_TRUE(expanded.findChild<NowPlayingActivityView*>());
}

// Each second of a playing track repaints the open card's line on the island, and on the island's
// solid body that repaint paints none of the translucent layers beneath it, nor anything else of
// the window: neither the card, nor the island's surface, nor the window itself. The window then
// shows what a whole repaint draws.
TEST(NowPlayingCard, OnTheIslandsBodyTheMovingLineRepaintsNothingBeneathIt)
{
    AppModelHarness h;
    std::unique_ptr<IslandMotion> motion;
    std::unique_ptr<IslandRootView> root;
    showRoot(h, motion, root);
    MediaState state;
    state.title = "Harbour Lights";
    state.artist = "The Quiet Tide";
    state.duration = 200;
    state.elapsed = 10;
    state.playbackRate = 1;
    state.updatedAt = h.scheduler.clock().wallNow();
    h.model.services().media().setState(state);
    h.model.select(IslandActivity::media);
    passFrames(h, 2);
    auto* card = root->findChild<NowPlayingActivityView*>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->isTicking());

    struct Paints : QObject {
        QWidget* card;
        int line = 0;         // paints of what the card holds
        QStringList beneath;  // the card and every other widget of its window that painted
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
            auto* widget = static_cast<QWidget*>(watched);
            if (widget != card && card->isAncestorOf(widget)) {
                ++line;
            } else if (widget->window() == card->window()) {
                beneath << widget->metaObject()->className();
            }
            return false;
        }
    } paints;
    paints.card = card;
    qApp->installEventFilter(&paints);
    passFrames(h, 5);
    qApp->removeEventFilter(&paints);
    EXPECT_GE(paints.line, 5);
    EXPECT_TRUE(paints.beneath.isEmpty()) << paints.beneath.join(u' ').toStdString();

    const QImage shown = root->screen()->grabWindow(root->winId()).toImage();
    const QImage whole = root->grab().toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              whole.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}
