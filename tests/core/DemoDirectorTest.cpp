#include "core/DemoDirector.h"

#include "agents/ClaudeUsageService.h"
#include "calendar/CallSessionMonitor.h"
#include "media/MediaRemoteService.h"
#include "tray/TrayStore.h"

#include "support/AppModelHarness.h"

#include <gtest/gtest.h>

namespace {

using A = island::IslandActivity;
using P = island::IslandPresentation;

class DemoDirectorTest : public ::testing::Test {
protected:
    DemoDirectorTest() { h.model.start(); }
    ~DemoDirectorTest() override { h.model.stop(); }

    DemoDirector& demo() { return h.model.demo(); }
    // Advances in small steps and says when canAdvance first became true, in seconds after now.
    std::optional<double> timeUntilReady(double limit)
    {
        const double from = h.scheduler.now();
        for (double t = 0; t <= limit; t += 0.05) {
            if (demo().canAdvance()) return h.scheduler.now() - from;
            h.advance(0.05);
        }
        return std::nullopt;
    }

    AppModelHarness h;
};

TEST_F(DemoDirectorTest, ABeatIsOfferedNoEarlierThanItsMinimumAndNeverBeforeItsActionReturns)
{
    struct Case {
        int beat;
        double readyAfter;  // seconds after show()
    };
    for (const Case& c : {Case{1, 0.45 + 1.2}, Case{0, 0.45 + 4.6}, Case{2, 0.45 + 1.8}, Case{3, 0.45 + 1.2}}) {
        demo().show(c.beat);
        EXPECT_TRUE(demo().isRunning());
        EXPECT_FALSE(demo().canAdvance());
        const std::optional<double> ready = timeUntilReady(10);
        ASSERT_TRUE(ready) << c.beat;
        EXPECT_NEAR(*ready, c.readyAfter, 0.051) << c.beat;
    }
}

TEST_F(DemoDirectorTest, ShowClampsBelowAndFinishesPastTheEnd)
{
    int finished = 0;
    demo().onFinish = [&] { ++finished; };
    demo().show(-3);
    EXPECT_EQ(demo().index(), 0);
    EXPECT_EQ(demo().caption(), "This is your notch");

    demo().show(9);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(demo().completed());
    EXPECT_FALSE(demo().isRunning());
    EXPECT_EQ(demo().resumeIndex(), 0);
    EXPECT_EQ(demo().index(), 0) << "the last beat shown";
    EXPECT_TRUE(demo().caption().isEmpty());
    EXPECT_FALSE(demo().hasPendingWork());

    demo().start();
    EXPECT_FALSE(demo().isRunning()) << "a completed tour does not start again";
    demo().show(9);
    EXPECT_EQ(finished, 2) << "finishing twice calls onFinish twice";
}

// The captions speak of the notch only where the island hangs from one, and follow the island's
// place as each beat starts.
TEST_F(DemoDirectorTest, TheCaptionsNameTheIslandWhereItFloats)
{
    h.model.setUsesNotchAttachedShape(false);
    for (int beat = 0; beat < demo().total(); ++beat) {
        demo().show(beat);
        EXPECT_FALSE(demo().caption().contains(QStringLiteral("notch"), Qt::CaseInsensitive)) << beat;
        EXPECT_FALSE(demo().subcaption().contains(QStringLiteral("notch"), Qt::CaseInsensitive)) << beat;
    }
    demo().show(0);
    EXPECT_EQ(demo().caption(), "This is your island");
    demo().show(2);
    EXPECT_EQ(demo().caption(), "Volume and brightness, in the island");

    h.model.setUsesNotchAttachedShape(true);
    demo().show(0);
    EXPECT_EQ(demo().caption(), "This is your notch");
    demo().show(5);
    EXPECT_EQ(demo().caption(), "Zoom and Meet, run from the notch");
}

TEST_F(DemoDirectorTest, ASupersededBeatNeverActs)
{
    demo().show(1);  // now playing, after 0.45 s
    h.advance(0.3);
    demo().show(3);  // the connect peek
    h.advance(0.2);
    EXPECT_FALSE(h.model.services().media().probeDisabled()) << "the first beat's action never ran";
    EXPECT_EQ(h.model.presentation(), P::compact()) << "the second beat starts with a closed island";
    EXPECT_FALSE(demo().canAdvance());
    h.advance(0.3);
    EXPECT_EQ(h.model.presentation(), P::peek(A::connectivity));
    EXPECT_NEAR(timeUntilReady(3).value_or(-1), 1.15, 0.051);
}

TEST_F(DemoDirectorTest, APinDuringTheVolumeStepsHoldsBackTheRestButTheBeatKeepsItsTime)
{
    demo().show(2);
    h.advance(0.45);
    ASSERT_EQ(h.model.presentation(), P::peek(A::volume));
    EXPECT_EQ(h.model.transientActivity()->value, 0.25);
    h.advance(0.45);
    EXPECT_EQ(h.model.transientActivity()->value, 0.45);
    const int ticks = h.haptics.ticks();

    h.model.select(A::home);  // the user pins the island
    h.advance(1.0);
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home)) << "no further peek replaces the pinned island";
    EXPECT_EQ(h.haptics.ticks(), ticks + 1) << "only the pin's own tick";
    EXPECT_FALSE(demo().canAdvance());
    EXPECT_NEAR(timeUntilReady(2).value_or(-1), 0.35, 0.051);
}

TEST_F(DemoDirectorTest, TheWatchdogAbandonsAnIdleTour)
{
    demo().show(3);
    h.advance(899);
    EXPECT_TRUE(demo().isRunning());
    EXPECT_EQ(h.model.presentation(), P::peek(A::connectivity)) << "the 3600 s peek is still up";
    h.advance(1.5);
    EXPECT_FALSE(demo().isRunning());
    EXPECT_EQ(h.model.presentation(), P::compact());
    EXPECT_FALSE(demo().hasPendingWork());
    EXPECT_EQ(demo().resumeIndex(), 3);

    demo().start();
    EXPECT_EQ(demo().index(), 3) << "a later start resumes where the tour was left";
}

TEST_F(DemoDirectorTest, CancellingPutsEveryServiceBackOnceAndExactly)
{
    TrayStore& tray = h.model.services().shelf();
    QList<TrayItem> real;
    for (const char* text : {"first", "second"}) {
        TrayItem item;
        item.id = QUuid::createUuid();
        item.text = QString::fromLatin1(text);
        item.capturedAt = QDateTime::currentDateTimeUtc();
        real.append(item);
    }
    tray.setItems(real);

    // The tour is walked through the beats that fill the services.
    for (int beat : {1, 4, 5, 7}) {
        demo().show(beat);
        h.advance(2);
    }
    EXPECT_TRUE(h.model.services().media().probeDisabled());
    EXPECT_TRUE(tray.isShowingPreview());
    EXPECT_EQ(tray.items().size(), 7);
    ASSERT_TRUE(h.model.services().callMonitor().active());
    EXPECT_EQ(h.model.services().callMonitor().active()->title, "Design Sync");
    EXPECT_TRUE(h.model.services().callMonitor().demoFrozen());
    EXPECT_TRUE(h.model.services().claudeUsage().demoFrozen());
    EXPECT_EQ(h.model.presentation(), P::expanded(A::skin));

    demo().cancel();
    EXPECT_FALSE(demo().isRunning());
    EXPECT_FALSE(demo().hasPendingWork());
    EXPECT_EQ(h.model.presentation(), P::compact());
    EXPECT_FALSE(h.model.services().media().probeDisabled());
    EXPECT_EQ(h.model.services().media().state().title, MediaState::placeholder().title);
    EXPECT_FALSE(h.model.services().callMonitor().demoFrozen());
    EXPECT_FALSE(h.model.services().callMonitor().active());
    EXPECT_FALSE(h.model.services().claudeUsage().demoFrozen());
    EXPECT_FALSE(tray.isShowingPreview());
    ASSERT_EQ(tray.items().size(), real.size());
    for (qsizetype i = 0; i < real.size(); ++i) {
        EXPECT_EQ(tray.items()[i].id, real[i].id);
        EXPECT_EQ(tray.items()[i].text, real[i].text);
    }

    // A second cancel is no tour to cancel: the island the user opened since stays open.
    h.model.select(A::home);
    demo().cancel();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home));
    EXPECT_EQ(demo().resumeIndex(), 7);
}

TEST_F(DemoDirectorTest, StartingWhilePlayingChangesNothing)
{
    demo().start();
    EXPECT_EQ(demo().index(), 0);
    EXPECT_TRUE(demo().hasRun());
    h.advance(1);
    demo().show(4);
    demo().start();
    EXPECT_EQ(demo().index(), 4);
}

}  // namespace
