#pragma once

#include <IslandCore/IslandLayout.h>

#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QStringView>

#include <optional>

// What a screen reports about the top of its display: the unobscured stretches of the top
// edge left and right of a camera housing (both or neither), and how far the housing reaches
// down. A plain screen reports neither and an inset of 0.
struct ScreenTopArea {
    struct AuxiliaryAreas {
        QRectF left;
        QRectF right;
    };
    std::optional<AuxiliaryAreas> auxiliaryAreas;
    double topInset = 0;

    // The top area of a screen with a notch of `notch` size at the centre of its top edge.
    static ScreenTopArea withNotch(const QRectF& screen, QSizeF notch);
};

// The notch as the island uses it.
struct NotchMeasurement {
    double compactWidth = island::IslandLayout::defaultCompactWidth;  // the compact island's width
    double notchHeight = island::IslandLayout::defaultNotchHeight;
    bool notched = false;   // the screen has a notch
    bool attached = false;  // the island hangs from it

    friend bool operator==(const NotchMeasurement&, const NotchMeasurement&) = default;
};

// Where the island's panel and the island itself go on a screen. Geometry is in logical
// pixels with y growing downwards; the island hangs from the top edge of its screen.
namespace IslandPlacement {

// The panel is wide and tall enough for the largest island, which animates inside it.
inline constexpr int panelWidth = 780;
inline constexpr int panelHeight = 440;
// A floating island sits this far below the top of the screen.
inline constexpr double floatingGap = 8;
// Around the island, the pointer counts as over it this far out (hover area)...
inline constexpr double hoverMarginX = 10;
inline constexpr double hoverMarginY = 8;
// ...and a click this close to it counts as inside.
inline constexpr double clickMargin = 4;
inline constexpr QSizeF fileDragZoneSize{600, 260};

// Measures the notch of a screen. `forceFloating` keeps the island off the notch while the
// measured width and height still apply.
NotchMeasurement measure(const ScreenTopArea& area, bool forceFloating);

// The part of a screen the island hangs in: below a bar the desktop keeps along the screen's
// top (the usable area's top, where it lies below the screen's), else the whole screen. A
// floating island hangs from a bar with no gap; a notch is the screen's own top and ignores bars.
QRect hangingArea(const QRect& screen, const QRect& usable, bool attached);

// The panel: centred at the top of `area` (see hangingArea), at most panelWidth wide,
// panelHeight high.
QRect panelFrame(const QRect& area);

// How far the island shifts right of the centre so that, between flanks of unequal widths,
// the notch stays in the gap: half of (right - left), 0 without flanks.
double flankShift(const std::optional<island::FlankWidths>& flanks);

// How far below the top of its hanging area the island's top edge is: none at a notch or under
// a bar, floatingGap for an island floating below the screen's bare top.
double topGap(bool attached, bool belowBar);

// The island's rectangle hanging from the top edge of `container` (the hanging area or the
// panel, both centred on the screen): centred and shifted by `shift`, `gap` below the top.
QRectF islandRect(const QRectF& container, QSizeF size, double shift, double gap);

// The area in which the pointer counts as over the island.
QRectF hoverArea(const QRectF& island);
// The area in which a click counts as a click on the island.
QRectF clickArea(const QRectF& island);
// Files dragged into this area, hanging from the top centre of the screen, open the file-drop
// card before the pointer reaches the island.
QRectF fileDragZone(const QRectF& screen);

// Reads a simulated notch size "WIDTHxHEIGHT" (whole logical pixels, e.g. "200x32"); none
// for anything else, and for sizes no real notch has (wider than 600 or taller than 100).
std::optional<QSizeF> parseSimulatedNotch(QStringView text);

}  // namespace IslandPlacement
