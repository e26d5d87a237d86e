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
