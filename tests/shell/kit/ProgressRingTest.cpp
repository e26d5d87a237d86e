#include "shell/KitRendering.h"
#include "foundation/VirtualScheduler.h"
#include "shell/kit/ProgressRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

TEST(ProgressRingTest, ProgressIsClampedToADotAndAFullCircle)
{
    const struct {
        double progress, clamped;
    } cases[] = {{-1, 0.001},
                 {0, 0.001},
                 {0.0004, 0.001},
                 {0.25, 0.25},
                 {1, 1},
                 {1.5, 1},
                 {std::numeric_limits<double>::quiet_NaN(), 0.001}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ProgressRing::clampedProgress(c.progress), c.clamped) << c.progress;
        EXPECT_DOUBLE_EQ(ProgressRing::sweepDegrees(c.progress), 360 * c.clamped) << c.progress;
    }
}

// A 40-point ring of line width 4: its stroke runs along a circle of radius 18 round (20, 20).
class ProgressRingPaintTest : public ::testing::Test {
protected:
    QImage ring(double progress)
    {
        ProgressRing view(scheduler, progress, Qt::red, 40, 4);
        return rendered(view);
    }

    // The colour on the stroke `degrees` clockwise from twelve o'clock.
    static QColor onStroke(const QImage& image, double degrees)
    {
        const double radians = degrees * std::numbers::pi / 180;
        return colourAt(image, int(std::floor(20 + 18 * std::sin(radians))),
                        int(std::floor(20 - 18 * std::cos(radians))));
    }

    VirtualScheduler scheduler;
    const QColor track = QColor(255, 0, 0, 51);
};

TEST_F(ProgressRingPaintTest, AQuarterRunsClockwiseFromTwelveOverTheTrack)
{
    const QImage image = ring(0.25);
    for (double degrees : {15.0, 45.0, 75.0}) EXPECT_TRUE(near(onStroke(image, degrees), Qt::red)) << degrees;
    for (double degrees : {120.0, 200.0, 270.0, 340.0}) EXPECT_TRUE(near(onStroke(image, degrees), track)) << degrees;
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0) << "the middle stays empty";
}

TEST_F(ProgressRingPaintTest, NoProgressStillShowsARoundDotAtTwelve)
{
    const QImage image = ring(0);
    EXPECT_TRUE(near(onStroke(image, 0), Qt::red));
    EXPECT_TRUE(near(onStroke(image, 30), track));
}

TEST_F(ProgressRingPaintTest, ProgressBeyondOneIsAFullCircle)
{
    const QImage image = ring(1.5);
    for (double degrees = 0; degrees < 360; degrees += 30)
        EXPECT_TRUE(near(onStroke(image, degrees), Qt::red)) << degrees;
}

TEST(ProgressRingAnimationTest, ANewProgressGlidesThereOnASpringAndThenStopsTicking)
{
    VirtualScheduler scheduler;
    ProgressRing ring(scheduler, 0.2, Qt::white, 30, 3);
    EXPECT_DOUBLE_EQ(ring.shownProgress(), 0.2) << "the first progress shows at once";
    EXPECT_FALSE(ring.isAnimating());

    ring.setProgress(0.8);
    EXPECT_TRUE(ring.isAnimating());
    scheduler.advance(0.1);
    EXPECT_GT(ring.shownProgress(), 0.2);
    EXPECT_LT(ring.shownProgress(), 0.8);

    scheduler.advance(3);
    EXPECT_NEAR(ring.shownProgress(), 0.8, 1e-3);
    EXPECT_FALSE(ring.isAnimating()) << "no timer once settled";
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    ring.setProgress(7);
    scheduler.advance(3);
    EXPECT_NEAR(ring.shownProgress(), 1, 1e-3) << "the clamped progress is the target";
}

}  // namespace
