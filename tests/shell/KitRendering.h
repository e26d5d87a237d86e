#pragma once

#include <QImage>
#include <QWidget>

#include <cmath>
#include <ostream>

// A widget painted into a transparent image of its size, as a window would show it.
inline QImage rendered(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The unpremultiplied colour of a pixel.
inline QColor colourAt(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Whether two colours agree within `tolerance` on every channel (0 to 255).
inline bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& out, const QColor& colour)
{
    return out << colour.name(QColor::HexArgb).toStdString();
}
