#pragma once

#include <QImage>
#include <QRect>

// The box of the pixels of `image` inside `area` (the whole image by default) that are at
// least `alpha` opaque; empty when there are none.
inline QRect paintedBox(const QImage& image, const QRect& area = {}, int alpha = 1)
{
    const QRect inside = area.isNull() ? image.rect() : area.intersected(image.rect());
    QRect box;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) >= alpha) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}
