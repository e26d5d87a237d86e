#include "shell/kit/PaintBands.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

void PaintBands::paint(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& paint)
{
    const QTransform device = painter.deviceTransform();
    if (area.isEmpty() || device.type() > QTransform::TxScale || device.m22() <= 0) {
        paint(painter);
        return;
    }
    // Band edges fall on whole device rows, so that every row belongs to exactly one band.
    const double top = std::floor(area.top() * device.m22() + device.dy());
    const double bottom = std::ceil(area.bottom() * device.m22() + device.dy());
    const auto toPainter = [&](double row) { return (row - device.dy()) / device.m22(); };
    for (double row = top; row < bottom; row += rows) {
        const double from = toPainter(row);
        const double to = toPainter(std::min(row + rows, bottom));
        painter.save();
        painter.setClipRect(QRectF(area.left(), from, area.width(), to - from), Qt::IntersectClip);
        paint(painter);
        painter.restore();
    }
}
