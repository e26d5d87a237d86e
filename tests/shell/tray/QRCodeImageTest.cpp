#include "shell/KitRendering.h"
#include "shell/tray/QRCodeImage.h"

#include <gtest/gtest.h>

namespace {

TEST(QRCodeImageTest, EncodesALinkInTheSmallestVersionThatHoldsIt)
{
    const struct {
        QString text;
        int version;
    } cases[] = {
        {"https://x.io/a", 1},                                    // 14 bytes: the most version 1 holds at level M
        {"https://example.com/s/abc", 2},                         // 25 bytes
        {"https://share.example.com/t/0123456789abcdef0123", 4},  // 48 bytes: more than version 3 holds
    };
    for (const auto& c : cases) {
        const std::optional<QRMatrix> matrix = QRCodeImage::encode(c.text);
        ASSERT_TRUE(matrix) << c.text.toStdString();
        EXPECT_EQ(matrix->version, c.version) << c.text.toStdString();
        EXPECT_EQ(matrix->width, 17 + 4 * c.version);
        EXPECT_EQ(matrix->dark.size(), std::size_t(matrix->width * matrix->width));
    }
}

TEST(QRCodeImageTest, FinderPatternsSitInTheTopAndLeftCorners)
{
    const std::optional<QRMatrix> matrix = QRCodeImage::encode("https://example.com/s/abc");
    ASSERT_TRUE(matrix);
    const int last = matrix->width - 1;
    for (auto [x, y] : {std::pair{0, 0}, {last - 6, 0}, {0, last - 6}}) {
        EXPECT_TRUE(matrix->isDark(x, y)) << "outer ring at " << x << "," << y;
        EXPECT_FALSE(matrix->isDark(x + 1, y + 1)) << "light ring";
        EXPECT_TRUE(matrix->isDark(x + 3, y + 3)) << "centre";
    }
}

TEST(QRCodeImageTest, CannotEncodeNothingOrTooMuch)
{
    EXPECT_FALSE(QRCodeImage::encode("").has_value());
    EXPECT_FALSE(QRCodeImage::render(QString(3000, 'a')).has_value()) << "beyond the largest version";
    EXPECT_TRUE(QRCodeImage::encode(QString("a") + QChar(0) + "b").has_value()) << "any bytes, NUL included";
}

TEST(QRCodeImageTest, RendersWhiteModulesOnTransparentEightPixelsEach)
{
    const std::optional<QRMatrix> matrix = QRCodeImage::encode("https://example.com/s/abc");
    const std::optional<QImage> image = QRCodeImage::render("https://example.com/s/abc");
    ASSERT_TRUE(matrix && image);
    const int border = QRCodeImage::quietZoneModules;
    ASSERT_EQ(image->size(), QSize(1, 1) * (matrix->width + 2 * border) * 8);

    for (int y = 0; y < matrix->width; ++y) {
        for (int x = 0; x < matrix->width; ++x) {
            // Both corners of each module, so a module is exactly 8 pixels.
            for (auto [dx, dy] : {std::pair{0, 0}, {7, 7}}) {
                const QRgb pixel = image->pixel((x + border) * 8 + dx, (y + border) * 8 + dy);
                ASSERT_EQ(pixel, matrix->isDark(x, y) ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 0))
                    << "module " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(qAlpha(image->pixel(3, 3)), 0) << "the border is transparent";
}

TEST(QRCodeImageTest, ShowsTheCodeSharpAtAnySizeAndNothingWithoutOne)
{
    QRCodeImage empty(90, std::nullopt);
    const QImage none = rendered(empty);
    EXPECT_EQ(none, [&] {
        QImage clear(none.size(), none.format());
        clear.fill(Qt::transparent);
        return clear;
    }());
    EXPECT_EQ(empty.accessibleName(), "QR code for the share link");

    QRCodeImage code(97, QRCodeImage::render("https://example.com/s/abc"));
    const QImage image = rendered(code);
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            ASSERT_TRUE(pixel == qRgba(255, 255, 255, 255) || qAlpha(pixel) == 0)
                << "no blended edge at " << x << "," << y;
            white += qAlpha(pixel) == 255;
        }
    }
    EXPECT_GT(white, image.width() * image.height() / 5);
}

}  // namespace
