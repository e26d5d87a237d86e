#include "shell/kit/ProgressRing.h"

#include "shell/kit/OwnGround.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinimumProgress = 0.001;

}  // namespace

ProgressRing::ProgressRing(Scheduler& scheduler, double progress, QColor color, double size, double lineWidth,
                           QWidget* parent)
    : QWidget(parent)
    , progress_(progress)
    , color_(std::move(color))
    , size_(size)
    , lineWidth_(lineWidth)
    , animator_(clampedProgress(progress))
    , ticker_(scheduler, [this](double seconds) {
        animator_.step(seconds);
        // On the island's body a frame repaints the ring alone.
        OwnGround::follow(*this);
        update();
        return animator_.isMoving();
    })
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

double ProgressRing::clampedProgress(double progress)
{
    if (std::isnan(progress)) return kMinimumProgress;
    return std::max(std::min(progress, 1.0), kMinimumProgress);
}

void ProgressRing::setProgress(double progress)
{
    progress_ = progress;
    animator_.animateTo(clampedProgress(progress), Springs::progress);
    update();
    if (animator_.isMoving()) ticker_.start();
}

void ProgressRing::paint(QPainter& painter, const QRectF& frame, double progress, const QColor& color, double lineWidth)
{
    // The stroke is centred on the circle, so the circle sits half a line inside the frame.
    const double inset = lineWidth / 2;
    const QRectF circle = frame.adjusted(inset, inset, -inset, -inset);
    QColor trackColor = color;
    trackColor.setAlphaF(0.2f * color.alphaF());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QPen pen(trackColor, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawEllipse(circle);

    QPainterPath arc;
    arc.arcMoveTo(circle, 90);
    arc.arcTo(circle, 90, -sweepDegrees(progress));
    pen.setColor(color);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawPath(arc);
    painter.restore();
}

QSize ProgressRing::sizeHint() const
{
    const int side = qCeil(size_);
    return {side, side};
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OwnGround::paint(*this, painter);
    paint(painter, QRectF(0, 0, size_, size_), shownProgress(), color_, lineWidth_);
}
