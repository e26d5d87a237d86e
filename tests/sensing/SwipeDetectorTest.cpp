#include "foundation/Clock.h"
#include "sensing/SwipeDetector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

namespace {

// `count` fingers with ids from `firstId`, all at `y` moving at `vy`.
TouchpadFrame fingers(int count, float y, float vy = 0, int firstId = 0)
{
    TouchpadFrame frame;
    for (int i = 0; i < count; ++i) frame.push_back({firstId + i, y, vy});
    return frame;
}

struct Step {
    double at;  // seconds after the first frame
    TouchpadFrame frame;
    bool fires;
};

struct Scenario {
    std::string name;
    std::vector<Step> steps;
};

constexpr float kDown = -0.5f;  // a brisk swipe down

const Scenario kScenarios[] = {
    {"two fingers never fire", {{0, fingers(2, 0.5f), false}, {0.1, fingers(2, 0.4f, kDown), false}}},
    {"three fire once",
     {{0, fingers(3, 0.5f), false},
      {0.1, fingers(3, 0.48f, kDown), true},
      {0.15, fingers(3, 0.44f, kDown), false},
      {0.2, fingers(3, 0.40f, kDown), false}}},
    {"four fire once",
     {{0, fingers(4, 0.5f), false}, {0.1, fingers(4, 0.48f, kDown), true}, {0.2, fingers(4, 0.44f, kDown), false}}},
    {"the drop and the speed at their thresholds fire",
     {{0, fingers(3, 0.5f), false}, {0.1, fingers(3, 0.4875f, -SwipeDetector::kMinDownSpeed), true}}},
    {"a drop just short does not fire", {{0, fingers(3, 0.5f), false}, {0.1, fingers(3, 0.489f, kDown), false}}},
    {"a slow drop does not fire", {{0, fingers(3, 0.5f), false}, {0.1, fingers(3, 0.45f, -0.24f), false}}},
    {"a fast swipe up never fires",
     {{0, fingers(3, 0.5f), false}, {0.1, fingers(3, 0.55f, 0.8f), false}, {0.2, fingers(3, 0.6f, 0.8f), false}}},
    {"two of three fingers moving do not fire",
     {{0, fingers(3, 0.5f), false}, {0.1, {{0, 0.48f, kDown}, {1, 0.48f, kDown}, {2, 0.5f, 0}}, false}}},
    {"resting, then swiping within the window fires",
     {{0, fingers(3, 0.5f), false}, {0.3, fingers(3, 0.5f), false}, {0.59, fingers(3, 0.48f, kDown), true}}},
    // Past the window a frame only restarts the strokes, however far it dropped: the drop
    // counts from there.
    {"resting past the window restarts the strokes",
     {{0, fingers(3, 0.5f), false},
      {0.61, fingers(3, 0.485f, kDown), false},
      {0.65, fingers(3, 0.478f, kDown), false},
      {0.7, fingers(3, 0.47f, kDown), true}}},
    {"new fingers start new strokes",
     {{0, fingers(3, 0.5f), false},
      {0.1, fingers(3, 0.4f, kDown, 10), false},
      {0.2, fingers(3, 0.38f, kDown, 10), true}}},
    {"a finger gone and back starts afresh",
     {{0, fingers(4, 0.5f), false},
      {0.05, fingers(3, 0.5f), false},  // finger 3 lifted: forgotten
      {0.1, {{0, 0.48f, kDown}, {1, 0.48f, kDown}, {3, 0.48f, kDown}}, false}}},
    {"staying down after firing does not fire again",
     {{0, fingers(3, 0.5f), false},
      {0.1, fingers(3, 0.48f, kDown), true},
      {1.0, fingers(3, 0.6f), false},
      {1.1, fingers(3, 0.5f, kDown), false}}},
    {"lifting to two fingers re-arms",
     {{0, fingers(3, 0.5f), false},
      {0.1, fingers(3, 0.48f, kDown), true},
      {0.2, fingers(2, 0.48f), false},
      {0.3, fingers(3, 0.6f), false},
      {0.4, fingers(3, 0.55f, kDown), true}}},
    {"an empty frame re-arms",
     {{0, fingers(3, 0.5f), false},
      {0.1, fingers(3, 0.48f, kDown), true},
      {0.2, {}, false},
      {0.3, fingers(3, 0.6f), false},
      {0.4, fingers(3, 0.55f, kDown), true}}},
};

class SwipeDetectorScenarioTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(SwipeDetectorScenarioTest, FiresOnTheExpectedFramesOnly)
{
    ManualClock clock;
    SwipeDetector detector(clock);
    const double start = clock.uptime();
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        clock.advance(start + step.at - clock.uptime());
        EXPECT_EQ(detector.feed(step.frame), step.fires) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, SwipeDetectorScenarioTest, ::testing::ValuesIn(kScenarios), [](const auto& info) {
    std::string name;
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(SwipeDetectorTest, ResetForgetsStrokesAndReArms)
{
    ManualClock clock;
    SwipeDetector detector(clock);
    detector.feed(fingers(3, 0.5f));
    ASSERT_TRUE(detector.feed(fingers(3, 0.48f, kDown)));
    detector.reset();
    // Latched no more, and the old stroke starts are gone: this frame only starts strokes.
    EXPECT_FALSE(detector.feed(fingers(3, 0.46f, kDown)));
    EXPECT_TRUE(detector.feed(fingers(3, 0.44f, kDown)));
}

// Several devices feed the one detector from their own threads. Each thread starts its
// fingers before it swipes, and no frame lifts below three, so whatever the interleaving the
// first frame seen starts the strokes, a later swipe fires, and the latch holds: one fire.
TEST(SwipeDetectorTest, FramesFedConcurrentlyFireExactlyOnce)
{
    ManualClock clock;
    SwipeDetector detector(clock);
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<int> fired = 0;
    std::atomic<bool> go = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                if (detector.feed(fingers(3, 0.5f))) ++fired;
                if (detector.feed(fingers(3, 0.45f, kDown))) ++fired;
            }
        });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(fired, 1);

    // The state the threads left is whole: lifting re-arms, and the next swipe fires.
    detector.feed(fingers(2, 0.5f));
    detector.feed(fingers(3, 0.5f));
    EXPECT_TRUE(detector.feed(fingers(3, 0.45f, kDown)));
}

}  // namespace
