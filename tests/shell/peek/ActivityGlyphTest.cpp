#include "shell/KitRendering.h"
#include "shell/peek/ActivityGlyph.h"

#include <gtest/gtest.h>

namespace {

TEST(ActivityGlyphTest, TileRulesScaleWithItsSide)
{
    EXPECT_DOUBLE_EQ(ActivityGlyph::cornerRadius(40), 12);
    EXPECT_DOUBLE_EQ(ActivityGlyph::symbolFontSize(40), 19.2);
    EXPECT_EQ(ActivityGlyph::shadowColor({}), QColor(Qt::transparent));
    EXPECT_EQ(ActivityGlyph::shadowColor({Qt::red, QColor(0, 0, 255)}), QColor::fromRgbF(0, 0, 1, 0.26f));
}

// A 40-point tile: its top-left corner at the shadow margin.
class ActivityGlyphPaintTest : public ::testing::Test {
protected:
    static constexpr int m = int(ActivityGlyph::shadowMargin);
};

TEST_F(ActivityGlyphPaintTest, AWhiteSymbolOnADiagonalGradientWithAShadowBelow)
{
    ActivityGlyph glyph("timer", {QColor(255, 0, 0), QColor(0, 0, 255)}, 40);
    const QImage image = rendered(glyph);
    ASSERT_EQ(image.width(), 40 + 2 * m);

    const QColor topLeft = colourAt(image, m + 8, m + 8);
    const QColor bottomRight = colourAt(image, m + 32, m + 32);
    EXPECT_GT(topLeft.red(), topLeft.blue()) << "the gradient starts top-left";
    EXPECT_GT(bottomRight.blue(), bottomRight.red()) << "and ends bottom-right";
    EXPECT_EQ(topLeft.alpha(), 255);

    int white = 0;
    for (int y = m + 10; y < m + 30; ++y) {
        for (int x = m + 10; x < m + 30; ++x) white += near(colourAt(image, x, y), Qt::white, 30);
    }
    EXPECT_GT(white, 40) << "the symbol in the middle";

    const QColor shadow = colourAt(image, m + 20, m + 40 + 3);
    EXPECT_GT(shadow.alpha(), 0) << "the shadow shows below the tile";
    EXPECT_GT(shadow.blue(), shadow.red()) << "in the last colour";
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST_F(ActivityGlyphPaintTest, NoColoursGiveAnEmptyTileWithTheSymbolAndNoShadow)
{
    ActivityGlyph glyph("timer", {}, 40);
    const QImage image = rendered(glyph);
    EXPECT_EQ(qAlpha(image.pixel(m + 4, m + 20)), 0) << "no tile";
    EXPECT_EQ(qAlpha(image.pixel(m + 20, m + 40 + 3)), 0) << "no shadow";
    int white = 0;
    for (int y = m; y < m + 40; ++y) {
        for (int x = m; x < m + 40; ++x) white += near(colourAt(image, x, y), Qt::white, 30);
    }
    EXPECT_GT(white, 40) << "the symbol still shows";
}

}  // namespace
