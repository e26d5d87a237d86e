#include "foundation/VirtualScheduler.h"
#include "shell/kit/EqualiserBars.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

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

}  // namespace
