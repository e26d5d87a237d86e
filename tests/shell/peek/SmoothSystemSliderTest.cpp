#include "shell/peek/SmoothSystemSlider.h"

#include "foundation/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

class SmoothSystemSliderTest : public ::testing::Test {
protected:
    // Lets `seconds` pass one frame at a time, noting the stretch of each frame.
    void pass(double seconds)
    {
        for (double t = 0; t < seconds - 1e-9; t += FrameTicker::frameInterval) {
            scheduler.advance(FrameTicker::frameInterval);
            QCoreApplication::processEvents();
            stretches.push_back(slider->edgeBounce());
        }
    }
    SmoothSystemSlider& make(double value, std::int64_t bump, bool atLimit)
    {
        slider = std::make_unique<SmoothSystemSlider>(scheduler, value, bump, atLimit);
        return *slider;
    }

    VirtualScheduler scheduler;
    std::unique_ptr<SmoothSystemSlider> slider;
    std::vector<double> stretches;
};

}  // namespace

TEST_F(SmoothSystemSliderTest, ANewPressGlidesToTheNewLevelAndTheSameBumpLeavesTheBarWhereItIs)
{
    make(0.4, 7, false);
    EXPECT_DOUBLE_EQ(slider->renderedValue(), 0.4);  // a new peek starts at its level
    EXPECT_FALSE(slider->isMoving());

    slider->setLevel(0.8, 7, false);
    EXPECT_DOUBLE_EQ(slider->renderedValue(), 0.4);
    EXPECT_FALSE(slider->isMoving());

    slider->setLevel(0.6, 8, false);
    pass(0.05);
    // The 0.24 s spring: on its way after 50 ms, there within a second.
    SpringAnimator expected(0.4);
    expected.animateTo(0.6, SmoothSystemSlider::glide);
    for (int frame = 0; frame < 4; ++frame) expected.step(FrameTicker::frameInterval);
    EXPECT_GT(slider->renderedValue(), 0.45);
    EXPECT_LT(slider->renderedValue(), 0.6);
    EXPECT_NEAR(slider->renderedValue(), expected.value(), 0.02);
    pass(1);
    EXPECT_DOUBLE_EQ(slider->renderedValue(), 0.6);
    EXPECT_FALSE(slider->isMoving());
    EXPECT_EQ(scheduler.pendingCount(), 0u);  // at rest, nothing ticks
}

TEST_F(SmoothSystemSliderTest, APressAtTheLimitStretchesTheBarThenSpringsItBackWithAnOvershoot)
{
    make(1, 3, true);  // a peek that opens at its limit bounces at once
    pass(0.08);
    EXPECT_NEAR(slider->edgeBounce(), SmoothSystemSlider::stretch, 1e-9);
    EXPECT_NE(slider->graphicsEffect(), nullptr);  // drawn past its own rectangle
    const std::size_t held = stretches.size();
    pass(0.1);  // the return starts 0.09 s after the press
    EXPECT_LT(slider->edgeBounce(), SmoothSystemSlider::stretch);
    pass(1.5);
    EXPECT_LT(*std::min_element(stretches.begin() + held, stretches.end()), 0.995);  // the 0.5 damping overshoots
    EXPECT_DOUBLE_EQ(slider->edgeBounce(), 1);
    EXPECT_EQ(slider->graphicsEffect(), nullptr);  // at rest it paints itself again
    EXPECT_FALSE(slider->isMoving());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_LE(*std::max_element(stretches.begin(), stretches.end()), SmoothSystemSlider::stretch + 1e-9);
}

TEST_F(SmoothSystemSliderTest, APressAtTheLimitOfANewBumpBouncesAndTwoQuickBouncesBothReturnToRest)
{
    make(0, 1, false);
    pass(0.5);
    EXPECT_DOUBLE_EQ(slider->edgeBounce(), 1);
    slider->setLevel(0, 2, true);
    pass(0.05);
    EXPECT_GT(slider->edgeBounce(), 1.03);
    slider->setLevel(0, 3, true);  // within 0.09 s of the first
    pass(0.05);
    EXPECT_LT(slider->edgeBounce(), SmoothSystemSlider::stretch + 1e-9);
    pass(2);
    EXPECT_DOUBLE_EQ(slider->edgeBounce(), 1);
    EXPECT_FALSE(slider->isMoving());
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // Without the limit a new bump only glides.
    slider->setLevel(0.2, 4, false);
    pass(0.1);
    EXPECT_DOUBLE_EQ(slider->edgeBounce(), 1);
}

TEST(SmoothSystemSliderFrame, TheBarBulgesPastTheEndItIsPressedAgainst)
{
    const QRectF bar(10, 20, 82, 5);
    struct Case {
        double value, edgeBounce;
        QRectF frame;
    };
    const Case cases[] = {
        {1, 1, bar},
        {1, 1.06, QRectF(10, 22.5 - 5 * 1.108 / 2, 82 * 1.06, 5 * 1.108)},    // held at the start
        {0.5, 1.06, QRectF(10, 22.5 - 5 * 1.108 / 2, 82 * 1.06, 5 * 1.108)},  // half counts as full
        {0, 1.06, QRectF(92 - 82 * 1.06, 22.5 - 5 * 1.108 / 2, 82 * 1.06, 5 * 1.108)},
        {0.49, 0.98, QRectF(92 - 82 * 0.98, 22.5 - 5 * 0.964 / 2, 82 * 0.98, 5 * 0.964)},
    };
    for (const Case& c : cases) {
        const QRectF frame = SmoothSystemSlider::stretchedFrame(bar, c.edgeBounce, c.value);
        EXPECT_NEAR(frame.left(), c.frame.left(), 1e-9) << c.value << " " << c.edgeBounce;
        EXPECT_NEAR(frame.top(), c.frame.top(), 1e-9) << c.value << " " << c.edgeBounce;
        EXPECT_NEAR(frame.width(), c.frame.width(), 1e-9) << c.value << " " << c.edgeBounce;
        EXPECT_NEAR(frame.height(), c.frame.height(), 1e-9) << c.value << " " << c.edgeBounce;
    }
}
