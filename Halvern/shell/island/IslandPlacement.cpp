#include "shell/island/IslandPlacement.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A gap between the two unobscured top areas wider than this is a notch.
constexpr double kNotchGapThreshold = 80;
constexpr double kCompactWidthMargin = 4;
constexpr double kMinCompactWidth = 188;
constexpr double kMaxCompactWidth = 224;
constexpr double kMinNotchHeight = 34;
constexpr double kMaxNotchHeight = 44;

constexpr int kMaxSimulatedNotchWidth = 600;
constexpr int kMaxSimulatedNotchHeight = 100;

}  // namespace

ScreenTopArea ScreenTopArea::withNotch(const QRectF& screen, QSizeF notch)
{
    const double centre = screen.center().x();
    const double notchLeft = centre - notch.width() / 2;
    const double notchRight = centre + notch.width() / 2;
    ScreenTopArea area;
    area.auxiliaryAreas = AuxiliaryAreas{
        QRectF(screen.left(), screen.top(), notchLeft - screen.left(), notch.height()),
        QRectF(notchRight, screen.top(), screen.right() - notchRight, notch.height()),
    };
    area.topInset = notch.height();
    return area;
}

namespace IslandPlacement {

NotchMeasurement measure(const ScreenTopArea& area, bool forceFloating)
{
    std::optional<double> gap;
    if (area.auxiliaryAreas) gap = area.auxiliaryAreas->right.left() - area.auxiliaryAreas->left.right();

    NotchMeasurement measured;
    measured.notched = gap ? *gap > kNotchGapThreshold : area.topInset > 0;
    if (measured.notched && gap) {
        measured.compactWidth = std::clamp(*gap + kCompactWidthMargin, kMinCompactWidth, kMaxCompactWidth);
    }
    if (measured.notched) measured.notchHeight = std::clamp(area.topInset, kMinNotchHeight, kMaxNotchHeight);
    measured.attached = measured.notched && !forceFloating;
    return measured;
}

QRect hangingArea(const QRect& screen, const QRect& usable, bool attached)
{
    // A usable area that leaves the screen's centre out is no bar's doing at the top.
    const bool belowBar = !attached && usable.top() > screen.top() && usable.top() < screen.center().y() &&
                          usable.left() <= screen.center().x() && usable.right() >= screen.center().x();
    if (!belowBar) return screen;
    return QRect(QPoint(screen.left(), usable.top()), screen.bottomRight());
}

QRect panelFrame(const QRect& area)
{
    const int width = std::min(area.width(), panelWidth);
    return {area.x() + (area.width() - width) / 2, area.y(), width, panelHeight};
}

double flankShift(const std::optional<island::FlankWidths>& flanks)
{
    return flanks ? (flanks->right - flanks->left) / 2 : 0;
}

double topGap(bool attached, bool belowBar) { return attached || belowBar ? 0 : floatingGap; }

QRectF islandRect(const QRectF& container, QSizeF size, double shift, double gap)
{
    const double x = container.center().x() - size.width() / 2 + shift;
    return {x, container.top() + gap, size.width(), size.height()};
}

QRectF hoverArea(const QRectF& island)
{
    return island.adjusted(-hoverMarginX, -hoverMarginY, hoverMarginX, hoverMarginY);
}

QRectF clickArea(const QRectF& island) { return island.adjusted(-clickMargin, -clickMargin, clickMargin, clickMargin); }

QRectF fileDragZone(const QRectF& screen)
{
    return {screen.center().x() - fileDragZoneSize.width() / 2, screen.top(), fileDragZoneSize.width(),
            fileDragZoneSize.height()};
}

std::optional<QSizeF> parseSimulatedNotch(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,4})\\s*[xX]\\s*(\\d{1,4})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const int width = match.capturedView(1).toInt();
    const int height = match.capturedView(2).toInt();
    if (width <= 0 || height <= 0 || width > kMaxSimulatedNotchWidth || height > kMaxSimulatedNotchHeight) {
        return std::nullopt;
    }
    return QSizeF(width, height);
}

}  // namespace IslandPlacement
