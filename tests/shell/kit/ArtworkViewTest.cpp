#include "shell/KitRendering.h"
#include "shell/kit/ArtworkView.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// Green on the left half, magenta on the right.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::green);
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::magenta);
    return image;
}

TEST(ArtworkViewTest, CropsTheCentreSquare)
{
    EXPECT_EQ(ArtworkView::croppedSource(QSizeF(200, 100)), QRectF(50, 0, 100, 100));
    EXPECT_EQ(ArtworkView::croppedSource(QSizeF(100, 300)), QRectF(0, 100, 100, 100));
    EXPECT_EQ(ArtworkView::croppedSource(QSizeF(64, 64)), QRectF(0, 0, 64, 64));
}

TEST(ArtworkViewTest, DrawsTheArtworkCroppedToFillTheRoundedSquare)
{
    // Of a 200 × 100 picture the middle 100 × 100 shows: green left, magenta right.
    ArtworkView art(halves(200, 100), 50);
    ASSERT_FALSE(art.image().isNull());
    const QImage image = rendered(art);
    EXPECT_TRUE(near(colourAt(image, 15, 25), Qt::green));
    EXPECT_TRUE(near(colourAt(image, 35, 25), Qt::magenta));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corners are rounded off";
}

TEST(ArtworkViewTest, ShowsThePlaceholderWithoutAPicture)
{
    ArtworkView art(QImage(), 60);
    const QImage image = rendered(art);
    const QColor start = colourAt(image, 10, 10);
    const QColor end = colourAt(image, 50, 50);
    EXPECT_GT(start.blue(), start.green()) << "indigo at the top left";
    EXPECT_GT(end.red(), end.blue()) << "orange at the bottom right";
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    int note = 0;
    for (int y = 15; y < 45; ++y) {
        for (int x = 15; x < 45; ++x) note += colourAt(image, x, y).lightness() > 220;
    }
    EXPECT_GT(note, 20) << "with a light note in the middle";
}

}  // namespace
