#include "shell/peek/SmoothSystemSlider.h"

#include "shell/kit/Easing.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/ProgressCapsule.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// Draws the bar stretched beyond its own rectangle while it bounces; the bar at rest paints
// itself directly.
class StretchEffect final : public QGraphicsEffect {
public:
    void setStretch(double edgeBounce, double value)
    {
        edgeBounce_ = edgeBounce;
        value_ = value;
        update();
    }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        const double room = 0.15 * std::max(rect.width(), rect.height());
        return rect.adjusted(-room, -room, room, room);
    }

    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull()) return;
        const QRectF source(offset, pixmap.deviceIndependentSize());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(SmoothSystemSlider::stretchedFrame(source, edgeBounce_, value_), pixmap,
                            QRectF(pixmap.rect()));
        painter->restore();
    }

private:
    double edgeBounce_ = 1;
    double value_ = 1;
};

}  // namespace

SmoothSystemSlider::SmoothSystemSlider(Scheduler& scheduler, double value, std::int64_t bump, bool atLimit,
                                       QWidget* parent)
    : QWidget(parent)
    , scheduler_(scheduler)
    , value_(value)
    , bump_(bump)
    , rendered_(value)
    , ticker_(scheduler, [this](double seconds) { return step(seconds); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(barSize);
    if (atLimit) bounce();
}

QRectF SmoothSystemSlider::stretchedFrame(const QRectF& frame, double edgeBounce, double value)
{
    const double width = frame.width() * edgeBounce;
    const double height = frame.height() * (1 + 1.8 * (edgeBounce - 1));
    const double left = value >= 0.5 ? frame.left() : frame.right() - width;
    return QRectF(left, frame.center().y() - height / 2, width, height);
}

bool SmoothSystemSlider::isMoving() const
{
    return ticker_.isTicking() ||
           std::any_of(returns_.begin(), returns_.end(), [](const TaskHandle& task) { return task.isActive(); });
}

void SmoothSystemSlider::setLevel(double value, std::int64_t bump, bool atLimit)
{
    value_ = value;
    if (bump == bump_) return;
    bump_ = bump;
    rendered_.animateTo(value, glide);
    if (rendered_.isMoving()) ticker_.start();
    update();
    if (atLimit) bounce();
}

void SmoothSystemSlider::bounce()
{
    stretching_ = true;
    stretchFrom_ = edgeBounce_;
    stretchElapsed_ = 0;
    ticker_.start();
    std::erase_if(returns_, [](const TaskHandle& task) { return !task.isActive(); });
    returns_.push_back(scheduler_.after(holdBeforeReturn, [this] {
        stretching_ = false;
        settling_.jumpTo(edgeBounce_);
        settling_.animateTo(1, settleBack);
        ticker_.start();
    }));
}

bool SmoothSystemSlider::step(double seconds)
{
    rendered_.step(seconds);
    if (stretching_) {
        stretchElapsed_ += seconds;
        showStretch(stretchFrom_ + (stretch - stretchFrom_) * Easing::easeOut(stretchElapsed_ / stretchDuration));
    } else if (settling_.isMoving()) {
        settling_.step(seconds);
        showStretch(settling_.isMoving() ? settling_.value() : 1.0);
    }
    update();
    const bool stretchMoves = stretching_ && stretchElapsed_ < stretchDuration;
    return rendered_.isMoving() || stretchMoves || settling_.isMoving();
}

void SmoothSystemSlider::showStretch(double edgeBounce)
{
    edgeBounce_ = edgeBounce;
    auto* effect = dynamic_cast<StretchEffect*>(graphicsEffect());
    if (edgeBounce_ == 1) {
        if (effect) setGraphicsEffect(nullptr);  // deletes it: the bar at rest paints directly
        return;
    }
    if (!effect) {
        effect = new StretchEffect;
        setGraphicsEffect(effect);
    }
    effect->setStretch(edgeBounce_, value_);
}

void SmoothSystemSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ProgressCapsule::paint(painter, rect(), rendered_.value(), IslandTheme::primary());
}
