#include "shell/kit/ProgressCapsule.h"

#include "shell/kit/IslandTheme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

void fillCapsule(QPainter& painter, const QRectF& rect, const QBrush& brush)
{
    const double radius = std::min(rect.width(), rect.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, brush);
}

}  // namespace

ProgressCapsule::ProgressCapsule(double value, QColor color, QWidget* parent)
    : QWidget(parent)
    , value_(value)
    , color_(std::move(color))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(int(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressCapsule::setValue(double value)
{
    value_ = value;
    update();
}

double ProgressCapsule::fillWidth(double value, double width)
{
    if (!(value > 0)) return 0;  // NaN too
    return std::min(value, 1.0) * width;
}

void ProgressCapsule::paint(QPainter& painter, const QRectF& frame, double value, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillCapsule(painter, frame, IslandTheme::white(0.13));
    const double width = fillWidth(value, frame.width());
    if (width > 0) {
        const QRectF fill(frame.topLeft(), QSizeF(width, frame.height()));
        QColor start = color;
        start.setAlphaF(0.72f * color.alphaF());
        QLinearGradient gradient(fill.topLeft(), fill.topRight());
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, color);
        fillCapsule(painter, fill, gradient);
    }
    painter.restore();
}

QSize ProgressCapsule::sizeHint() const { return {120, int(height)}; }

void ProgressCapsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), value_, color_);
}
