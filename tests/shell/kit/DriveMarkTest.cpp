#include "shell/kit/DriveMark.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

TEST(DriveMark, FillsItsBoxWithItsThreeBands)
{
    EXPECT_EQ(DriveMark(40).sizeHint(), QSize(40, 36));
    EXPECT_DOUBLE_EQ(DriveMark::box(100).height(), 89.34707903780069);

    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer drawing(QStringLiteral(LUMEVA_TEST_DATA "/../../Halvern/resources/Marks/drive-mark.svg"));
    ASSERT_TRUE(drawing.isValid());
    DriveMark::paint(painter, QRectF(10, 10, 100, 100), drawing);
    painter.end();
    // Centred in the frame: the box runs from y = 15.3 to 104.7.
    EXPECT_EQ(image.pixelColor(60, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(60, 112).alpha(), 0);
    const auto near = [&](QPoint at, QColor colour) {
        const QColor got = image.pixelColor(at);
        return std::abs(got.red() - colour.red()) + std::abs(got.green() - colour.green()) +
                   std::abs(got.blue() - colour.blue()) <
               30;
    };
    EXPECT_TRUE(near({20, 70}, QColor("#2DA562"))) << "green on the left";
    EXPECT_TRUE(near({80, 50}, QColor("#F6BD2E"))) << "yellow on the right";
    EXPECT_TRUE(near({60, 100}, QColor("#3E7BF0"))) << "blue along the base";
}
