#include "shell/kit/FrameTicker.h"

#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

namespace {

constexpr double kFrame = FrameTicker::frameInterval;

// A ticker whose motion lasts a given number of frames, recording each step.
struct Recording {
    explicit Recording(int movingFrames)
        : ticker(scheduler, [this, movingFrames](double seconds) {
            steps.push_back(seconds);
            return int(steps.size()) < movingFrames;
        })
    {
    }
    VirtualScheduler scheduler;
    std::vector<double> steps;
    FrameTicker ticker;
};

TEST(FrameTicker, TheFirstFrameComesAtTheNextTurnOneFrameOnThenOnePerInterval)
{
    Recording r(4);
    r.ticker.start();
    r.ticker.start();              // once
    EXPECT_TRUE(r.steps.empty());  // not from inside start()

    r.scheduler.runPending();  // the change reaches the screen without waiting a frame
    ASSERT_EQ(r.steps.size(), 1u);
    EXPECT_NEAR(r.steps[0], kFrame, 1e-9);

    r.scheduler.advance(kFrame * 10);
    ASSERT_EQ(r.steps.size(), 4u);  // then one step per frame until nothing moves
    for (double step : r.steps) EXPECT_NEAR(step, kFrame, 1e-9);
    EXPECT_FALSE(r.ticker.isTicking());
    EXPECT_EQ(r.scheduler.pendingCount(), 0u);  // an idle ticker keeps no timer
}

TEST(FrameTicker, StoppedBeforeItsFirstFrameItNeverSteps)
{
    Recording r(4);
    r.ticker.start();
    r.ticker.stop();
    r.scheduler.advance(1);
    EXPECT_TRUE(r.steps.empty());
    EXPECT_EQ(r.scheduler.pendingCount(), 0u);

    // Nothing left moving after the first frame: no tick follows it.
    Recording once(1);
    once.ticker.start();
    once.scheduler.advance(1);
    EXPECT_EQ(once.steps.size(), 1u);
    EXPECT_EQ(once.scheduler.pendingCount(), 0u);
}

// Tickers started apart step in the same turns, on one timer, as animations on one display
// refresh together; one that starts between two frames skips a shared frame too soon after its
// own first.
TEST(FrameTicker, TheTickersOfOneSchedulerShareTheirFrames)
{
    VirtualScheduler scheduler;
    const double start = scheduler.now();
    std::vector<std::string> steps;  // which ticker stepped, at which frame
    const auto recording = [&](const char* name, int frames) {
        return [&steps, &scheduler, start, name, frames, count = 0](double) mutable {
            steps.push_back(name + QString::number((scheduler.now() - start) / kFrame, 'f', 1).toStdString());
            return ++count < frames;
        };
    };
    FrameTicker a(scheduler, recording("a", 10));
    FrameTicker b(scheduler, recording("b", 3));
    a.start();
    scheduler.advance(kFrame * 0.8);
    b.start();
    scheduler.advance(kFrame * 1.6);
    EXPECT_EQ(steps, (std::vector<std::string>{"a0.0", "b0.8", "a1.0", "a2.0", "b2.0"}));
    EXPECT_EQ(scheduler.pendingCount(), 1u);

    scheduler.advance(1);
    EXPECT_EQ(steps.size(), 13u);
    EXPECT_FALSE(a.isTicking());
    EXPECT_FALSE(b.isTicking());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
