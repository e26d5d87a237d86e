#include "shell/kit/SoftBlur.h"

#include <QPainter>

#include <gtest/gtest.h>

// A shape's shadow falls where the shape is, moved by the offset, softened at its edges, and
// nowhere else; the shape's own colour never shows in it.
TEST(ShapeShadow, FallsUnderTheShapeMovedByItsOffset)
{
    QImage canvas(60, 60, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        const auto square = [](QPainter& p, const QRectF& box) { p.fillRect(box, Qt::white); };
        paintShapeShadow(painter, QRectF(20, 20, 10, 10), square, QColor(0, 0, 0, 128), 2, QPointF(0, 6));
    }
    const QColor centre = canvas.pixelColor(25, 31);  // the square's centre, moved down by 6
    EXPECT_GT(centre.alpha(), 100);
    EXPECT_EQ(centre.rgb() & 0xFFFFFF, 0u) << "black, not the shape's white";
    EXPECT_GT(canvas.pixelColor(25, 36).alpha(), canvas.pixelColor(25, 21).alpha()) << "below more than above";
    EXPECT_EQ(canvas.pixelColor(25, 50).alpha(), 0) << "nothing beyond the blur's reach";
    EXPECT_EQ(canvas.pixelColor(5, 31).alpha(), 0);
}

// A shadow stretched from its smallest plain size looks as the shadow blurred at the size drawn,
// for shapes wider, taller or smaller than that size and on a screen of two pixels a point.
TEST(StretchedShadow, LooksAsTheShadowBlurredAtTheSizeDrawn)
{
    const double corner = 13, radius = 10;
    const QColor colour(40, 120, 255, 90);
    const struct {
        QSizeF shape;
        double ratio;
    } cases[] = {{{388, 58}, 1}, {{177, 58}, 1}, {{90, 140}, 1}, {{40, 30}, 1}, {{300, 58}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape.width() << "x" << c.shape.height() << " @" << c.ratio);
        const int reach = softBlurReach(radius);
        const QSize logical = (c.shape + QSizeF(2 * reach + 10, 2 * reach + 10)).toSize();
        const auto canvas = [&] {
            QImage image(logical * c.ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.ratio);
            image.fill(Qt::transparent);
            return image;
        };
        const QRectF shape(QPointF(reach + 5, reach + 5), c.shape);
        QImage stretched = canvas();
        {
            QPainter painter(&stretched);
            StretchedShadow shadow(corner, colour, radius);
            shadow.paint(painter, QRectF(shape.topLeft(), QSizeF(60, 20)));  // made once for another size first
            stretched.fill(Qt::transparent);
            shadow.paint(painter, shape);
        }
        QImage blurred = canvas();
        {
            QPainter painter(&blurred);
            painter.drawImage(shape.topLeft() - QPointF(reach, reach),
                              softShadow(c.shape, corner, colour, radius, c.ratio));
        }
        int worst = 0;
        for (int y = 0; y < blurred.height(); ++y) {
            for (int x = 0; x < blurred.width(); ++x) {
                const QRgb a = stretched.pixel(x, y), b = blurred.pixel(x, y);
                worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        }
        EXPECT_LE(worst, 2);
        EXPECT_GT(qAlpha(blurred.pixel(blurred.width() / 2, blurred.height() / 2)), 60) << "the shadow is there";
    }
}
