#include "shell/kit/MorphIn.h"

#include "shell/kit/SoftBlur.h"

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace {

constexpr double kStartBlur = 8;
// Room around the content for a spring that overshoots full size.
constexpr double kOvershootRoom = 0.1;

}  // namespace

// Draws its widget scaled around an anchor, blurred and faded.
class MorphEffect final : public QGraphicsEffect {
public:
    explicit MorphEffect(QPointF anchor)
        : anchor_(anchor)
    {
    }

    void setLook(MorphIn::Look look)
    {
        look_ = look;
        update();
    }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        const double room = softBlurReach(kStartBlur) + kOvershootRoom * std::max(rect.width(), rect.height());
        return rect.adjusted(-room, -room, room, room);
    }

    void draw(QPainter* painter) override
    {
        if (look_.opacity <= 0) return;
        QPoint offset;
        const QPixmap pixmap =
            sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        if (pixmap.isNull()) return;
        const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
        const QPointF pivot(source.left() + anchor_.x() * source.width(), source.top() + anchor_.y() * source.height());

        painter->save();
        painter->setOpacity(painter->opacity() * look_.opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(pivot);
        painter->scale(look_.scale, look_.scale);
        painter->translate(-pivot);
        if (look_.blur >= 0.5) {
            painter->drawImage(offset, softBlurred(pixmap.toImage(), look_.blur));
        } else {
            painter->drawPixmap(offset, pixmap);
        }
        painter->restore();
    }

private:
    QPointF anchor_;
    MorphIn::Look look_;
};

MorphIn::Look MorphIn::lookAt(double progress, double startScale)
{
    return {startScale + (1 - startScale) * progress, kStartBlur * std::max(0.0, 1 - progress),
            std::clamp(progress, 0.0, 1.0)};
}

MorphIn::MorphIn(QWidget& content, double scale, QPointF anchor, Spring animation, Scheduler& scheduler)
    : QObject(&content)
    , content_(&content)
    , startScale_(scale)
    , ticker_(scheduler, [this](double seconds) { return step(seconds); })
{
    auto* effect = new MorphEffect(anchor);
    content.setGraphicsEffect(effect);  // the content owns it
    show(lookAt(0, scale));
    progress_.animateTo(1, animation);
    if (progress_.isMoving()) {
        ticker_.start();
    } else {
        step(0);  // an animation without response forms at once
    }
}

bool MorphIn::step(double seconds)
{
    progress_.step(seconds);
    if (progress_.isMoving()) {
        show(lookAt(progress_.value(), startScale_));
        return true;
    }
    formed_ = true;
    if (ourEffect()) content_->setGraphicsEffect(nullptr);  // deletes the effect
    return false;
}

MorphEffect* MorphIn::ourEffect() const
{
    return content_ ? dynamic_cast<MorphEffect*>(content_->graphicsEffect()) : nullptr;
}

void MorphIn::show(Look look)
{
    if (MorphEffect* effect = ourEffect()) effect->setLook(look);
}

MorphIn::Look MorphOut::lookAt(double elapsed, double endScale)
{
    // The standard ease-in curve: slow at first, leaving at full speed.
    static const QEasingCurve easeIn = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
        return curve;
    }();
    const double progress = easeIn.valueForProgress(std::clamp(elapsed / duration, 0.0, 1.0));
    return {1 + (endScale - 1) * progress, 0, 1 - progress};
}

MorphOut::MorphOut(QWidget& content, double scale, QPointF anchor, Scheduler& scheduler)
    : QObject(&content)
    , content_(&content)
    , endScale_(scale)
    , ticker_(scheduler, [this](double seconds) { return step(seconds); })
{
    for (MorphIn* morph : content.findChildren<MorphIn*>(Qt::FindDirectChildrenOnly)) delete morph;
    auto* effect = new MorphEffect(anchor);
    effect->setLook(lookAt(0, scale));
    content.setGraphicsEffect(effect);
    content.setAttribute(Qt::WA_TransparentForMouseEvents);
    ticker_.start();
}

bool MorphOut::step(double seconds)
{
    elapsed_ += seconds;
    if (!content_) return false;
    if (elapsed_ < duration) {
        if (auto* effect = dynamic_cast<MorphEffect*>(content_->graphicsEffect()))
            effect->setLook(lookAt(elapsed_, endScale_));
        return true;
    }
    content_->hide();
    content_->deleteLater();
    return false;
}

MorphIn::Look FadeTransition::lookAt(double presence, double scale)
{
    return {scale + (1 - scale) * presence, 0, std::clamp(presence, 0.0, 1.0)};
}

FadeTransition::FadeTransition(QWidget& content, Direction direction, double scale, Spring animation,
                               Scheduler& scheduler)
    : QObject(&content)
    , content_(&content)
    , direction_(direction)
    , scale_(scale)
    , presence_(direction == Direction::in ? 0 : 1)
    , ticker_(scheduler, [this](double seconds) { return step(seconds); })
{
    for (QObject* child : content.children()) {
        if (child != this && (qobject_cast<MorphIn*>(child) || qobject_cast<FadeTransition*>(child))) delete child;
    }
    if (direction == Direction::out) content.setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* effect = new MorphEffect(QPointF(0.5, 0.5));
    effect->setLook(lookAt(presence_.value(), scale));
    content.setGraphicsEffect(effect);  // the content owns it
    presence_.animateTo(direction == Direction::in ? 1 : 0, animation);
    if (presence_.isMoving()) {
        ticker_.start();
    } else {
        finish();  // an animation without response ends at once
    }
}

bool FadeTransition::step(double seconds)
{
    presence_.step(seconds);
    // Leaving content is gone the moment it first becomes transparent: a spring bouncing back
    // from there would flicker it into sight again.
    const bool gone = direction_ == Direction::out && presence_.value() <= 0;
    if (presence_.isMoving() && !gone) {
        if (auto* effect = content_ ? dynamic_cast<MorphEffect*>(content_->graphicsEffect()) : nullptr)
            effect->setLook(lookAt(presence_.value(), scale_));
        return true;
    }
    finish();
    return false;
}

void FadeTransition::finish()
{
    done_ = true;
    if (!content_) return;
    if (direction_ == Direction::out) {
        content_->hide();
        content_->deleteLater();
    } else if (dynamic_cast<MorphEffect*>(content_->graphicsEffect())) {
        content_->setGraphicsEffect(nullptr);  // deletes the effect
    }
}
