#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <functional>

class QPainter;
class QRectF;

// A Gaussian-like blur of `radius` logical pixels (three box passes each way), for the
// island's soft shadow and for content morphing into place. Pixels beyond the edges count as
// transparent, so a blurred shape fades out towards the border of the image: leave it room. An
// image handed over (moved in) is blurred in place.
QImage softBlurred(QImage image, double radius);

// How far a blur of `radius` spreads beyond a shape.
int softBlurReach(double radius);

// The half width, in pixels, of the box passes a blur of `radius` pixels makes; 0 when it
// changes no pixel. Blurs of one box width give the same image.
int softBlurBox(double radius);

// The soft shadow of a rounded rectangle of `size`: the shape in `color`, blurred by `radius`,
// with softBlurReach(radius) of room on every side, drawn for a screen of `devicePixelRatio`.
// Draw it at the shape's top left less the reach, plus the shadow's offset.
QImage softShadow(const QSizeF& size, double cornerRadius, const QColor& color, double radius, double devicePixelRatio);

// The soft shadow of a rounded rectangle whose size changes, as a card's part while the card
// opens: softShadow() is made once, for the smallest shape whose sides are plain in their
// middle, and its middle row and column are stretched to the size drawn. A shape smaller than
// that is blurred at its own size.
class StretchedShadow {
public:
    StretchedShadow(double cornerRadius, QColor color, double radius);

    // Draws the shadow of a shape filling `shape`, reaching softBlurReach() beyond it.
    void paint(QPainter& painter, const QRectF& shape);

private:
    double cornerRadius_;
    QColor color_;
    double radius_;
    QImage image_;
    QSizeF madeFor_;
};

// Paints the shadow of whatever `shape` draws into `frame` (its opaque parts in `color`, blurred
// by `radius` and moved by `offset`) under where `shape` will be drawn.
void paintShapeShadow(QPainter& painter, const QRectF& frame,
                      const std::function<void(QPainter&, const QRectF&)>& shape, const QColor& color, double radius,
                      QPointF offset);
