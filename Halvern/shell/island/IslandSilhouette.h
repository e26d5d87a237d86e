#pragma once

#include "core/CompactAccessory.h"

#include <IslandCore/IslandActivity.h>

#include <QPainterPath>
#include <QRectF>
#include <QRegion>

// The island's outline. Attached, it hangs from the notch: the top edge runs along the whole
// width, two concave shoulders flare from the top corners into the body, and the bottom
// corners are smooth (curvature-continuous) corners. Floating, it is a rectangle with four
// smooth corners. The island is clipped, stroked and hit-tested with this one outline.
struct IslandSilhouette {
    double topShoulder = 0;   // how far the top shoulders flare (attached only)
    double bottomRadius = 0;  // radius of the corners
    bool isAttached = false;

    // The outline inside `rect` (y grows downwards); empty for an empty rectangle. Negative
    // radii count as 0, and radii too large for the rectangle are reduced so that corners
    // never overlap each other or the shoulders.
    QPainterPath path(const QRectF& rect) const;
    // The whole pixels that lie inside the outline in `rect`, at least `margin` from its edge,
    // whatever the corners and shoulders do: the flat middle of the body, below the shoulders
    // and between the corners. Not all of the inside near the corners counts.
    QRegion interior(const QRectF& rect, double margin) const;

    // The outline of the island in a presentation, with the radii that go with it; the
    // shoulders flare only when the island is attached.
    static IslandSilhouette of(const island::IslandPresentation& presentation, CompactAccessory accessory,
                               bool attached);

    friend bool operator==(const IslandSilhouette&, const IslandSilhouette&) = default;
};
