#include <IslandCore/SwipeRecognisers.h>

#include <gtest/gtest.h>

using namespace island;
using D = TrackpadSwipeDirection;
using Event = DoubleSwipeDetector::Event;

TEST(VerticalSwipeAccumulator, OneSwipePerGestureUntilReset)
{
    VerticalSwipeAccumulator acc(24, 1.35);
    EXPECT_EQ(acc.registerDelta(0, 10), std::nullopt);
    EXPECT_EQ(acc.registerDelta(0, 10), std::nullopt);
    EXPECT_EQ(acc.registerDelta(0, 5), D::down);
    EXPECT_EQ(acc.registerDelta(0, 10), std::nullopt);
    acc.reset();
    EXPECT_EQ(acc.registerDelta(0, -30), D::up);
}

TEST(VerticalSwipeAccumulator, DominanceNoiseAndSign)
{
    VerticalSwipeAccumulator diagonal(24, 1.35);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(diagonal.registerDelta(10, 10), std::nullopt) << "30 is not > 30 x 1.35";

    VerticalSwipeAccumulator noisy(24, 1.35);
    EXPECT_EQ(noisy.registerDelta(500, 0.1), std::nullopt);
    EXPECT_EQ(noisy.registerDelta(0, 0.15), std::nullopt);
    EXPECT_EQ(noisy.registerDelta(0, 24), D::down) << "noise events leave even the horizontal sum untouched";

    VerticalSwipeAccumulator balanced(24, 1.35);
    EXPECT_EQ(balanced.registerDelta(0, 12), std::nullopt);
    EXPECT_EQ(balanced.registerDelta(0, -12), D::down) << "a signed sum of 0 counts as down";
}

TEST(DoubleSwipeDetector, DoublesWithinTheInterval)
{
    DoubleSwipeDetector detector(0.3, 0.3);
    EXPECT_EQ(detector.registerSwipe(D::down, 0, true), std::nullopt);
    EXPECT_EQ(detector.registerSwipe(D::down, 0.25, true), Event::doubled(D::down));
    EXPECT_FALSE(detector.hasPendingSwipe());

    DoubleSwipeDetector fresh(0.3, 0.3);
    EXPECT_EQ(fresh.registerSwipe(D::down, 0, true), std::nullopt);
    EXPECT_EQ(fresh.registerSwipe(D::down, 0.3, true), Event::doubled(D::down)) << "exactly the interval";
}

TEST(DoubleSwipeDetector, LateOrOppositeSwipesBecomePending)
{
    DoubleSwipeDetector detector(0.3, 0.3);
    EXPECT_EQ(detector.registerSwipe(D::down, 0, true), std::nullopt);
    EXPECT_EQ(detector.registerSwipe(D::down, 0.31, true), std::nullopt);
    EXPECT_EQ(detector.confirmPending(0.5), std::nullopt);
    EXPECT_EQ(detector.confirmPending(0.61), Event::single(D::down));
    EXPECT_EQ(detector.confirmPending(5), std::nullopt) << "nothing left pending";

    EXPECT_EQ(detector.registerSwipe(D::down, 1, true), std::nullopt);
    EXPECT_EQ(detector.registerSwipe(D::up, 1.25, true), std::nullopt);
    EXPECT_EQ(detector.confirmPending(1.5), std::nullopt) << "the up swipe replaced the down one";
    EXPECT_EQ(detector.confirmPending(1.75), Event::single(D::up));
}

TEST(DoubleSwipeDetector, UndeferredSinglesClearThePending)
{
    DoubleSwipeDetector detector(0.3);
    EXPECT_EQ(detector.registerSwipe(D::up, 0, true), std::nullopt);
    EXPECT_EQ(detector.registerSwipe(D::down, 0.1, false), Event::single(D::down));
    EXPECT_FALSE(detector.hasPendingSwipe());

    DoubleSwipeDetector slow(0.4);
    EXPECT_EQ(slow.confirmationDelay(), 0.4);
    EXPECT_EQ(slow.registerSwipe(D::down, 0, true), std::nullopt);
    EXPECT_EQ(slow.confirmPending(0.39), std::nullopt);
    EXPECT_EQ(slow.confirmPending(0.4), Event::single(D::down));
}
