#include "shell/island/IslandBackdrop.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

MaterialConditions allForGlass()
{
    return {.experimentalGlass = true, .theme = "glass", .islandHeight = 196, .notchHeight = 38, .attached = true};
}

// The island 214 × 100 floating 8 below the top of a 300 × 160 image.
QImage paintBackdrop(const IslandSilhouette& silhouette, double glass, double capHeight, QRectF* island = nullptr)
{
    QImage image(300, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF rect(43, silhouette.isAttached ? 0 : 8, 214, 100);
    QPainter painter(&image);
    IslandBackdrop().paint(painter, rect, silhouette, glass, capHeight);
    if (island) *island = rect;
    return image;
}

double alphaAt(const QImage& image, QPointF point) { return qAlpha(image.pixel(point.toPoint())) / 255.0; }

}  // namespace

TEST(IslandMaterial, GlassNeedsEveryCondition)
{
    EXPECT_EQ(surfaceMaterial(allForGlass()), IslandMaterial::glass);

    std::vector<std::pair<const char*, MaterialConditions>> graphite;
    auto off = allForGlass();
    off.experimentalGlass = false;
    graphite.emplace_back("hidden switch off", off);
    off = allForGlass();
    off.theme = "graphite";
    graphite.emplace_back("theme", off);
    off = allForGlass();
    off.reduceTransparency = true;
    graphite.emplace_back("reduced transparency", off);
    off = allForGlass();
    off.increasedContrast = true;
    graphite.emplace_back("increased contrast", off);
    off = allForGlass();
    off.islandHeight = 89;  // 52 below a 38 notch needs 90
    graphite.emplace_back("too short under the notch", off);
    for (const auto& [name, conditions] : graphite) {
        EXPECT_EQ(surfaceMaterial(conditions), IslandMaterial::graphite) << name;
    }

    auto floating = allForGlass();
    floating.attached = false;
    floating.islandHeight = 52;
    EXPECT_EQ(surfaceMaterial(floating), IslandMaterial::glass);
    floating.islandHeight = 51;
    EXPECT_EQ(surfaceMaterial(floating), IslandMaterial::graphite);
}

TEST(IslandBackdrop, GraphiteIsSolidBlackInsideTheOutlineAndNothingOutside)
{
    QRectF island;
    const QImage image = paintBackdrop({0, 26, false}, 0, 0, &island);
    EXPECT_EQ(image.pixel(island.center().toPoint()), qRgba(0, 0, 0, 255));
    EXPECT_EQ(alphaAt(image, island.topLeft() + QPointF(1, 1)), 0);  // a rounded-off corner
    EXPECT_EQ(alphaAt(image, island.bottomLeft() + QPointF(0, 10)), 0);
    EXPECT_EQ(alphaAt(image, QPointF(10, 50)), 0);
}

TEST(IslandBackdrop, GlassIsTranslucentWithAShadowBelowAndABlackBandUnderTheNotch)
{
    QRectF island;
    const QImage glass = paintBackdrop({10, 26, true}, 1, 32, &island);
    const double body = alphaAt(glass, island.center());
    EXPECT_GT(body, 0.2);
    EXPECT_LT(body, 0.7);
    const double shadow = alphaAt(glass, QPointF(island.center().x(), island.bottom() + 8));
    EXPECT_GT(shadow, 0.02);
    EXPECT_LT(shadow, 0.36);
    EXPECT_EQ(glass.pixel(QPoint(int(island.center().x()), 20)), qRgba(0, 0, 0, 255));  // under the notch

    const QImage noBand = paintBackdrop({10, 26, true}, 1, 0);
    EXPECT_LT(alphaAt(noBand, QPointF(island.center().x(), 20)), 0.9);
}

// A graphite body redrawn at another size or outline changes only along its edges: every pixel
// that differs between the two bodies (each with a line along its edge, as the contrast outline
// draws) lies in the region said to change, and a body that all but stands still changes in
// far fewer pixels than it covers.
TEST(IslandBackdrop, AGraphiteBodyChangesOnlyAlongItsEdges)
{
    const IslandSilhouette card{0, 26, false}, resting{0, 12, false};
    const IslandSilhouette hangingCard{16, 26, true}, hangingChip{9, 18, true};
    struct Case {
        const char* name;
        QRectF from;
        IslandSilhouette fromOutline;
        QRectF to;
        IslandSilhouette toOutline;
        bool stillAlmost;
    };
    const Case cases[] = {
        {"a card settling by a fraction", {390.45, 8, 731.1, 277.6}, card, {390, 8, 732, 278}, card, true},
        {"a card shrinking from its overshoot", {379, 8, 754.2, 288.5}, card, {381, 8, 750.1, 286.5}, card, true},
        {"growing from the resting island", {620.4, 8, 271.2, 61}, resting, {593.6, 8, 324.8, 86.2}, card, false},
        {"hanging, settling by a fraction",
         {390.2, 0, 731.5, 277.8},
         hangingCard,
         {390, 0, 732, 278},
         hangingCard,
         true},
        {"hanging, growing from a chip", {606, 0, 300, 38}, hangingChip, {586, 0, 340, 80}, hangingCard, false},
    };
    const auto draw = [](const QRectF& island, const IslandSilhouette& outline) {
        QImage image(1200, 320, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        IslandBackdrop().paint(painter, island, outline, 0, 0);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(outline.path(island), QPen(QColor(255, 255, 255, 19), 1));
        return image;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRegion change = IslandBackdrop::solidChange(c.from, c.fromOutline, c.to, c.toOutline, 2);
        const QImage before = draw(c.from, c.fromOutline);
        const QImage after = draw(c.to, c.toOutline);
        int outside = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (before.pixel(x, y) != after.pixel(x, y) && !change.contains(QPoint(x, y))) ++outside;
            }
        }
        EXPECT_EQ(outside, 0) << "pixels that changed outside the region";
        if (c.stillAlmost) {
            qint64 area = 0;
            for (const QRect& rect : change) area += qint64(rect.width()) * rect.height();
            const QRect covered = c.to.toAlignedRect();
            EXPECT_LT(area, qint64(covered.width()) * covered.height() / 5);
        }
    }
}
