#include "shell/kit/FrameTicker.h"

#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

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

}  // namespace
