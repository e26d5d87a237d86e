#include "shell/KitRendering.h"
#include "shell/kit/ProgressCapsule.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ProgressCapsuleTest, FillWidthIsTheClampedShareOfTheWidth)
{
    const struct {
        double value, fill;
    } cases[] = {{-0.2, 0}, {0, 0}, {0.5, 100}, {1, 200}, {1.3, 200}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ProgressCapsule::fillWidth(c.value, 200), c.fill) << c.value;
}

TEST(ProgressCapsuleTest, FillsFromTheLeftOverAFaintTrack)
{
    ProgressCapsule bar(0.5, QColor(0, 120, 255));
    bar.resize(100, int(ProgressCapsule::height));
    const QImage image = rendered(bar);
    const int middle = 2;
    const QColor left = colourAt(image, 5, middle);
    const QColor right = colourAt(image, 46, middle);
    EXPECT_TRUE(near(right, QColor(0, 120, 255), 20)) << "the fill's right end is the full colour";
    EXPECT_LT(left.alpha(), right.alpha()) << "and its left end fainter";
    EXPECT_TRUE(near(colourAt(image, 75, middle), QColor(255, 255, 255, 33), 4)) << "the track beyond the fill";

    bar.setValue(-0.2);
    EXPECT_TRUE(near(colourAt(rendered(bar), 10, middle), QColor(255, 255, 255, 33), 4)) << "only the track";
}

}  // namespace
