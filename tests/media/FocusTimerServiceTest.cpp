#include "media/FocusTimerService.h"

#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class FocusTimerTest : public ::testing::Test {
protected:
    FocusTimerTest()
    {
        QObject::connect(&timer, &FocusTimerService::started, [this](double seconds) { starts.push_back(seconds); });
        QObject::connect(&timer, &FocusTimerService::completed, [this] {
            // Everything is settled when the owner hears of it.
            EXPECT_EQ(timer.remaining(), 0);
            EXPECT_FALSE(timer.isRunning());
            ++completions;
        });
    }

    VirtualScheduler scheduler;
    FocusTimerService timer{scheduler};
    std::vector<double> starts;
    int completions = 0;
};

}  // namespace

TEST_F(FocusTimerTest, StartsIdleAtTwentyFiveMinutes)
{
    EXPECT_EQ(timer.remaining(), 1500);
    EXPECT_EQ(timer.total(), 1500);
    EXPECT_EQ(timer.selectedMinutes(), 25);
    EXPECT_EQ(timer.progress(), 0);
    EXPECT_EQ(timer.formattedRemaining(), "25:00");
    EXPECT_FALSE(timer.isRunning());
}

TEST_F(FocusTimerTest, FormattedRemainingRoundsUpToAWholeSecond)
{
    struct Case {
        int minutes;
        double runFor;
        const char* expected;
    };
    const Case cases[] = {
        {25, 0.25, "25:00"},  // 1499.75 s left
        {1, 59.9, "00:01"},   // 0.1 s left
        {1, 0.8, "01:00"},    // 59.2 s left
        {120, 0, "120:00"},   // minutes are not capped
    };
    for (const Case& c : cases) {
        timer.start(c.minutes);
        scheduler.advance(c.runFor);
        timer.pause();
        EXPECT_EQ(timer.formattedRemaining(), c.expected) << c.minutes << " min after " << c.runFor << " s";
    }
}

TEST_F(FocusTimerTest, SetMinutesIsClampedAndIgnoredWhileRunning)
{
    timer.setMinutes(0);
    EXPECT_EQ(timer.total(), 60);
    timer.setMinutes(500);
    EXPECT_EQ(timer.total(), 7200);
    EXPECT_EQ(timer.remaining(), 7200);

    timer.start(10);
    timer.setMinutes(30);
    EXPECT_EQ(timer.total(), 600);
    EXPECT_TRUE(timer.isRunning());
}

TEST_F(FocusTimerTest, CountsDownAndCompletesExactlyOnce)
{
    timer.start(5);
    EXPECT_EQ(starts, std::vector<double>{300});
    scheduler.advance(150);
    EXPECT_DOUBLE_EQ(timer.progress(), 0.5);
    EXPECT_EQ(completions, 0);

    scheduler.advance(150);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(timer.progress(), 1);
    EXPECT_EQ(timer.formattedRemaining(), "00:00");
    scheduler.advance(60);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(FocusTimerTest, PauseKeepsTheRemainderForTheResume)
{
    timer.start(25);
    scheduler.advance(1500 - 600.4);
    timer.pause();
    EXPECT_NEAR(timer.remaining(), 600.4, 1e-9);
    EXPECT_FALSE(timer.isRunning());

    scheduler.advance(3600);  // paused time does not count
    EXPECT_EQ(completions, 0);
    timer.start();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[1], 600.4, 1e-9);
    scheduler.advance(600.3);
    EXPECT_EQ(completions, 0);
    scheduler.advance(0.25);
    EXPECT_EQ(completions, 1);
}

TEST_F(FocusTimerTest, StartingAFinishedRunStartsItAfreshAtFullLength)
{
    timer.start(5);
    scheduler.advance(300);
    ASSERT_EQ(completions, 1);

    timer.start();
    EXPECT_EQ(starts, (std::vector<double>{300, 300}));
    EXPECT_EQ(timer.remaining(), 300);
    EXPECT_TRUE(timer.isRunning());
}

TEST_F(FocusTimerTest, ResetStopsWithoutCompleting)
{
    timer.start(5);
    scheduler.advance(100);
    timer.reset(15);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.total(), 900);
    EXPECT_EQ(timer.remaining(), 900);
    scheduler.advance(1000);
    EXPECT_EQ(completions, 0);
}

TEST_F(FocusTimerTest, RunsShorterThanAMinuteAreLengthenedToOne)
{
    timer.start(0);
    EXPECT_EQ(timer.total(), 60);
    EXPECT_EQ(starts, std::vector<double>{60});
    timer.reset(-5);
    EXPECT_EQ(timer.total(), 60);
    EXPECT_EQ(timer.remaining(), 60);
}

TEST_F(FocusTimerTest, AStartStoppedByItsOwnCallbackLeavesNoTimer)
{
    const struct {
        const char* stop;
        std::function<void(FocusTimerService&)> call;
    } cases[] = {
        {"pause", [](FocusTimerService& t) { t.pause(); }},
        {"reset", [](FocusTimerService& t) { t.reset(10); }},
    };
    for (const auto& c : cases) {
        QObject::connect(&timer, &FocusTimerService::started, [&] { c.call(timer); });
        timer.start(5);
        EXPECT_FALSE(timer.isRunning()) << c.stop;
        EXPECT_EQ(scheduler.pendingCount(), 0u) << c.stop;
    }
}

TEST_F(FocusTimerTest, TheEndOfARunIsAnnouncedWithTheLengthAndRemainderAlreadyInPlace)
{
    // What an observer of the running state reads when it hears that a run is over.
    std::vector<std::pair<double, double>> seen;
    QObject::connect(&timer, &FocusTimerService::isRunningChanged, [&](bool running) {
        if (!running) seen.emplace_back(timer.total(), timer.remaining());
    });
    timer.start(25);
    scheduler.advance(60);
    timer.reset(15);
    timer.start(25);
    scheduler.advance(60);
    timer.pause();
    EXPECT_EQ(seen, (std::vector<std::pair<double, double>>{{900, 900}, {1500, 1440}}));
}
