#include "shell/island/IslandSilhouette.h"

#include <algorithm>
#include <cmath>

using island::IslandPresentation;

namespace {

// A smooth corner of radius 1 is three cubic curves that leave the incoming side
// kCornerExtent before the corner point and join the outgoing side kCornerExtent after it.
// Each point is given as (back, ahead): its distance back along the incoming side and ahead
// along the outgoing one, measured from the corner point.
constexpr double kCornerExtent = 1.528665;
struct CornerOffset {
    double back;
    double ahead;
};
constexpr CornerOffset kCornerCurves[3][3] = {
    {{1.088367, 0}, {0.868407, 0}, {0.631494, 0.074916}},
    {{0.372824, 0.16906}, {0.16906, 0.372824}, {0.074916, 0.631494}},
    {{0, 0.868407}, {0, 1.088367}, {0, kCornerExtent}},
};

// How far the shoulder's control points sit along the top edge and down the side.
constexpr double kShoulderAlongTop = 0.58;
constexpr double kShoulderDownSide = 0.42;
// The deepest a shoulder may reach, as a fraction of the island's height.
constexpr double kMaxShoulderDepth = 0.32;

// Continues `path`, which stands kCornerExtent × radius before `corner` on a side running in
// direction `in`, around the corner onto the side running in direction `out`.
void addSmoothCorner(QPainterPath& path, QPointF corner, QPointF in, QPointF out, double radius)
{
    if (radius <= 0) return;
    const auto at = [&](CornerOffset p) { return corner - in * (p.back * radius) + out * (p.ahead * radius); };
    for (const auto& curve : kCornerCurves) path.cubicTo(at(curve[0]), at(curve[1]), at(curve[2]));
}

QPainterPath attachedPath(const QRectF& r, double topShoulder, double bottomRadius)
{
    const double shoulder = std::min({topShoulder, kMaxShoulderDepth * r.height(), r.width() / 2});
    const double radius = std::max(0.0, std::min({(r.height() - shoulder) / kCornerExtent,
                                                  (r.width() - 2 * shoulder) / (2 * kCornerExtent), bottomRadius}));
    const double corner = kCornerExtent * radius;
    const double left = r.left() + shoulder;
    const double right = r.right() - shoulder;

    QPainterPath path(r.topLeft());
    if (shoulder > 0) {
        path.cubicTo(QPointF(r.left() + kShoulderAlongTop * shoulder, r.top()),
                     QPointF(left, r.top() + kShoulderDownSide * shoulder), QPointF(left, r.top() + shoulder));
    }
    path.lineTo(left, r.bottom() - corner);
    addSmoothCorner(path, QPointF(left, r.bottom()), QPointF(0, 1), QPointF(1, 0), radius);
    path.lineTo(right - corner, r.bottom());
    addSmoothCorner(path, QPointF(right, r.bottom()), QPointF(1, 0), QPointF(0, -1), radius);
    path.lineTo(right, r.top() + shoulder);
    if (shoulder > 0) {
        path.cubicTo(QPointF(right, r.top() + kShoulderDownSide * shoulder),
                     QPointF(r.right() - kShoulderAlongTop * shoulder, r.top()), r.topRight());
    }
    path.closeSubpath();
    return path;
}

QPainterPath floatingPath(const QRectF& r, double bottomRadius)
{
    const double radius =
        std::max(0.0, std::min({bottomRadius, r.width() / (2 * kCornerExtent), r.height() / (2 * kCornerExtent)}));
    const double corner = kCornerExtent * radius;

    QPainterPath path(QPointF(r.left() + corner, r.top()));
    path.lineTo(r.right() - corner, r.top());
    addSmoothCorner(path, r.topRight(), QPointF(1, 0), QPointF(0, 1), radius);
    path.lineTo(r.right(), r.bottom() - corner);
    addSmoothCorner(path, r.bottomRight(), QPointF(0, 1), QPointF(-1, 0), radius);
    path.lineTo(r.left() + corner, r.bottom());
    addSmoothCorner(path, r.bottomLeft(), QPointF(-1, 0), QPointF(0, -1), radius);
    path.lineTo(r.left(), r.top() + corner);
    addSmoothCorner(path, r.topLeft(), QPointF(0, -1), QPointF(1, 0), radius);
    path.closeSubpath();
    return path;
}

}  // namespace

QPainterPath IslandSilhouette::path(const QRectF& rect) const
{
    if (!(rect.width() > 0 && rect.height() > 0)) return {};
    const double shoulder = std::max(0.0, topShoulder);
    const double radius = std::max(0.0, bottomRadius);
    return isAttached ? attachedPath(rect, shoulder, radius) : floatingPath(rect, radius);
}

QRegion IslandSilhouette::interior(const QRectF& rect, double margin) const
{
    // The radii as asked: the outline lowers them only in a rectangle too small for them, which
    // widens its middle.
    const double shoulder = isAttached ? std::max(0.0, topShoulder) : 0;
    const double corner = kCornerExtent * std::max(0.0, bottomRadius);
    const double topCorner = isAttached ? 0 : corner;
    const auto whole = [](double left, double top, double right, double bottom) {
        const QRect pixels(QPoint(int(std::ceil(left)), int(std::ceil(top))),
                           QPoint(int(std::floor(right)) - 1, int(std::floor(bottom)) - 1));
        return pixels.isValid() ? QRegion(pixels) : QRegion();
    };
    const QRectF inside = rect.adjusted(margin + shoulder, margin, -margin - shoulder, -margin);
    // Down the straight sides between the corners, and across the straight top and bottom
    // edges between them.
    return whole(inside.left(), inside.top() + topCorner, inside.right(), inside.bottom() - corner) |
           whole(inside.left() + corner, inside.top(), inside.right() - corner, inside.bottom());
}

IslandSilhouette IslandSilhouette::of(const IslandPresentation& presentation, CompactAccessory accessory, bool attached)
{
    const auto radii = [&]() -> std::pair<double, double> {
        const bool resting = presentation.isCompact() || presentation.isHover();
        if (resting && accessory != CompactAccessory::none) return {9, 18};
        switch (presentation.kind()) {
        case IslandPresentation::Kind::peek: return {10, 19};
        case IslandPresentation::Kind::expanded: return {16, 26};
        case IslandPresentation::Kind::compact: return {5, 12};
        case IslandPresentation::Kind::hover: return {7, 17};
        }
        return {5, 12};
    }();
    return {attached ? radii.first : 0, radii.second, attached};
}
