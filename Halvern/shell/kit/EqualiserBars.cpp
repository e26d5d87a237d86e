#include "shell/kit/EqualiserBars.h"

#include "shell/kit/IslandTheme.h"
#include "shell/kit/OwnGround.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

EqualiserBars::EqualiserBars(Scheduler& scheduler, bool active, QWidget* parent)
    : QWidget(parent)
    , scheduler_(scheduler)
    , active_(active)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

void EqualiserBars::setActive(bool active)
{
    if (active == active_) return;
    active_ = active;
    updateTicking();
    update();
}

double EqualiserBars::danceTime(const QDateTime& wall)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference.msecsTo(wall) / 1000.0;
}

double EqualiserBars::barHeight(int index, double t)
{
    return std::abs(std::sin(0.92 * index + 3.4 * t)) * 8.5 + restingHeight;
}

std::array<double, EqualiserBars::barCount> EqualiserBars::barHeights(bool active, double t)
{
    std::array<double, barCount> heights{};
    for (int i = 0; i < barCount; ++i) heights[i] = active ? barHeight(i, t) : restingHeight;
    return heights;
}

QColor EqualiserBars::barColor(bool active) { return IslandTheme::white(active ? 0.58 : 0.28); }

void EqualiserBars::paint(QPainter& painter, const QRectF& frame, bool active, double t)
{
    const std::array<double, barCount> heights = barHeights(active, t);
    const double totalWidth = barCount * barWidth + (barCount - 1) * barSpacing;
    double x = frame.center().x() - totalWidth / 2;
    QPainterPath bars;
    for (double height : heights) {
        bars.addRoundedRect(QRectF(x, frame.center().y() - height / 2, barWidth, height), barWidth / 2, barWidth / 2);
        x += barWidth + barSpacing;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(bars, barColor(active));
    painter.restore();
}

QSize EqualiserBars::sizeHint() const
{
    return {qCeil(barCount * barWidth + (barCount - 1) * barSpacing), int(frameHeight)};
}

void EqualiserBars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OwnGround::paint(*this, painter);
    paint(painter, QRectF(rect()), active_, danceTime(scheduler_.clock().wallNow()));
}

void EqualiserBars::showEvent(QShowEvent*) { updateTicking(); }
void EqualiserBars::hideEvent(QHideEvent*) { updateTicking(); }

void EqualiserBars::updateTicking()
{
    if (!active_ || !isVisible()) {
        frames_.cancel();
    } else if (!frames_.isActive()) {
        frames_ = scheduler_.every(frameInterval, [this] {
            // On the island's body a frame repaints these few pixels only, at once: a frame
            // that waited for the next turn of the event loop would cost a turn more.
            OwnGround::follow(*this);
            repaint();
        });
    }
}
