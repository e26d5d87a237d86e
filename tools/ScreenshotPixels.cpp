#include "ScreenshotPixels.h"

#include <cstdlib>

int countPixels(const QImage& shot, const QRect& area, const std::function<bool(QRgb)>& test)
{
    int n = 0;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) n += test(shot.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

bool isNear(QRgb pixel, const QColor& colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
               std::abs(qBlue(pixel) - colour.blue()) <
           tolerance;
}

int countNear(const QImage& shot, const QRect& area, const QColor& colour, int tolerance)
{
    return countPixels(shot, area, [&](QRgb p) { return isNear(p, colour, tolerance); });
}
