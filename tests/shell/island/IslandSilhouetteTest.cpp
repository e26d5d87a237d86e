#include "shell/island/IslandSilhouette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using island::IslandActivity;
using island::IslandPresentation;

namespace {

constexpr double kCornerExtent = 1.528665;

// The straight stretch of the outline along the bottom edge, as (from x, to x).
std::optional<std::pair<double, double>> flatBottom(const QPainterPath& path, double bottom)
{
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPainterPath::Element before = path.elementAt(i - 1);
        if (e.isLineTo() && e.y == bottom && before.y == bottom) return std::pair{before.x, e.x};
    }
    return std::nullopt;
}

bool allFinite(const QPainterPath& path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        if (!std::isfinite(path.elementAt(i).x) || !std::isfinite(path.elementAt(i).y)) return false;
    }
    return true;
}

}  // namespace

TEST(IslandSilhouette, AttachedOutlineHangsFromTheWholeTopEdge)
{
    // 200 × 40 with shoulder 16 and radius 26: the shoulder is limited to 0.32 × 40 = 12.8 and
    // the radius to (40 − 12.8) / 1.528665 = 17.79.
    const QRectF rect(100, 0, 200, 40);
    const QPainterPath path = IslandSilhouette{16, 26, true}.path(rect);
    const double s = 12.8;
    const double r = (40 - s) / kCornerExtent;
    EXPECT_NEAR(r, 17.79, 0.005);

    EXPECT_EQ(path.boundingRect(), rect);
    const auto bottom = flatBottom(path, rect.bottom());
    ASSERT_TRUE(bottom);
    EXPECT_NEAR(bottom->first, rect.left() + s + kCornerExtent * r, 1e-9);
    EXPECT_NEAR(bottom->second, rect.right() - s - kCornerExtent * r, 1e-9);

    // The left shoulder: a concave bend from the top corner down to the side of the body. At
    // its middle it passes (0.7175 S, 0.2825 S); the top edge side of it belongs to the island.
    const double x0 = rect.left();
    EXPECT_TRUE(path.contains(QPointF(x0 + 0.7175 * s, 0.1 * s)));
    EXPECT_FALSE(path.contains(QPointF(x0 + 0.7175 * s, 0.6 * s)));
    EXPECT_FALSE(path.contains(QPointF(x0 + 0.5 * s, 0.9 * s)));
    EXPECT_TRUE(path.contains(QPointF(x0 + s + 0.5, s + 1)));
    // ...and the right shoulder mirrors it.
    const double x1 = rect.right();
    EXPECT_TRUE(path.contains(QPointF(x1 - 0.7175 * s, 0.1 * s)));
    EXPECT_FALSE(path.contains(QPointF(x1 - 0.7175 * s, 0.6 * s)));
    // The bottom corners are rounded off.
    EXPECT_FALSE(path.contains(QPointF(x0 + s + 0.5, 39.5)));
    EXPECT_FALSE(path.contains(QPointF(x1 - s - 0.5, 39.5)));
    EXPECT_TRUE(path.contains(rect.center()));
}

TEST(IslandSilhouette, NonPositiveRadiiGiveStraightSidesAndSharpCorners)
{
    const QRectF rect(0, 0, 100, 30);
    const QPainterPath path = IslandSilhouette{-5, -3, true}.path(rect);
    EXPECT_EQ(path.boundingRect(), rect);
    for (const QPointF corner : {QPointF(0.5, 0.5), QPointF(99.5, 0.5), QPointF(0.5, 29.5), QPointF(99.5, 29.5)}) {
        EXPECT_TRUE(path.contains(corner)) << corner.x() << "," << corner.y();
    }
}

TEST(IslandSilhouette, FloatingOutlineIsARoundedRectangleWithSmoothCorners)
{
    const QRectF rect(10, 8, 470, 196);
    const QPainterPath path = IslandSilhouette{16, 26, false}.path(rect);  // the shoulder plays no part
    EXPECT_EQ(path.boundingRect(), rect);
    const double extent = kCornerExtent * 26;
    const auto bottom = flatBottom(path, rect.bottom());
    ASSERT_TRUE(bottom);
    EXPECT_NEAR(bottom->first, rect.right() - extent, 1e-9);  // drawn right to left
    EXPECT_NEAR(bottom->second, rect.left() + extent, 1e-9);
    for (const QPointF corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        const QPointF inward = (rect.center() - corner) / std::hypot(rect.width(), rect.height());
        EXPECT_FALSE(path.contains(corner + inward * 2)) << corner.x() << "," << corner.y();
        EXPECT_TRUE(path.contains(corner + inward * 30)) << corner.x() << "," << corner.y();
    }
    EXPECT_TRUE(path.contains(QPointF(rect.left() + 0.5, rect.center().y())));
    EXPECT_TRUE(path.contains(QPointF(rect.center().x(), rect.top() + 0.5)));
}

TEST(IslandSilhouette, RadiiTooLargeForTheRectangleStayInsideIt)
{
    // The compact floating island is 34 high: a radius of 12 would need 2 × 1.53 × 12 = 36.7.
    for (const IslandSilhouette& silhouette :
         {IslandSilhouette{0, 12, false}, IslandSilhouette{0, 500, false}, IslandSilhouette{40, 500, true}}) {
        const QRectF rect(0, 0, 214, 34);
        const QPainterPath path = silhouette.path(rect);
        EXPECT_EQ(path.boundingRect(), rect);
        EXPECT_TRUE(path.contains(rect.center()));
        EXPECT_TRUE(allFinite(path));
    }
}

TEST(IslandSilhouette, DegenerateRectangles)
{
    for (const QRectF& rect : {QRectF(0, 0, 0, 40), QRectF(0, 0, 200, 0), QRectF(5, 5, -20, 30)}) {
        EXPECT_TRUE(IslandSilhouette({16, 26, true}).path(rect).isEmpty());
        EXPECT_TRUE(IslandSilhouette({0, 26, false}).path(rect).isEmpty());
    }
    // Narrower than its two shoulders: the shoulders meet in the middle, nothing crosses over.
    const QRectF narrow(0, 0, 10, 40);
    const QPainterPath path = IslandSilhouette{16, 26, true}.path(narrow);
    EXPECT_TRUE(allFinite(path));
    EXPECT_TRUE(narrow.contains(path.boundingRect()));
}

TEST(IslandSilhouette, RadiiFollowThePresentation)
{
    struct Case {
        IslandPresentation presentation;
        CompactAccessory accessory;
        IslandSilhouette attached;
    };
    const Case cases[] = {
        {IslandPresentation::compact(), CompactAccessory::none, {5, 12, true}},
        {IslandPresentation::hover(), CompactAccessory::none, {7, 17, true}},
        {IslandPresentation::compact(), CompactAccessory::media, {9, 18, true}},
        {IslandPresentation::hover(), CompactAccessory::timer, {9, 18, true}},
        {IslandPresentation::peek(IslandActivity::volume), CompactAccessory::media, {10, 19, true}},
        {IslandPresentation::expanded(IslandActivity::home), CompactAccessory::media, {16, 26, true}},
    };
    for (const Case& c : cases) {
        const std::string name = island::describe(c.presentation);
        EXPECT_EQ(IslandSilhouette::of(c.presentation, c.accessory, true), c.attached) << name;
        const IslandSilhouette floating{0, c.attached.bottomRadius, false};
        EXPECT_EQ(IslandSilhouette::of(c.presentation, c.accessory, false), floating) << name;
    }
}
