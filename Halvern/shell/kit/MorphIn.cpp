#include "shell/kit/MorphIn.h"

#include "shell/kit/PaintBands.h"
#include "shell/kit/SoftBlur.h"

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QMarginsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kStartBlur = 8;

// What a blur of the picture gives: the blurred image, with room for the blur to spread on every
// side, `room` logical pixels wide.
struct BlurredPicture {
    QImage image;
    double room = 0;
};

// `image` at half its size with `room` transparent pixels on every side, each pixel the average
// of the four it replaces; beyond an odd last row or column counts as transparent. Made here
// rather than by QImage::scaled, which hands a large image to Qt's thread pool.
QImage halvedWithRoom(const QImage& image, int room)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = (source.width() + 1) / 2;
    const int height = (source.height() + 1) / 2;
    QImage half(width + 2 * room, height + 2 * room, QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::transparent);
    const auto at = [&](const QRgb* line, int x) { return line && x < source.width() ? line[x] : QRgb(0); };
    for (int y = 0; y < height; ++y) {
        const auto* above = reinterpret_cast<const QRgb*>(source.constScanLine(2 * y));
        const auto* below =
            2 * y + 1 < source.height() ? reinterpret_cast<const QRgb*>(source.constScanLine(2 * y + 1)) : nullptr;
        auto* out = reinterpret_cast<QRgb*>(half.scanLine(y + room)) + room;
        for (int x = 0; x < width; ++x) {
            const QRgb a = at(above, 2 * x), b = at(above, 2 * x + 1), c = at(below, 2 * x), d = at(below, 2 * x + 1);
            const auto mean = [&](int (*channel)(QRgb)) {
                return (channel(a) + channel(b) + channel(c) + channel(d) + 2) / 4;
            };
            out[x] = qRgba(mean(qRed), mean(qGreen), mean(qBlue), mean(qAlpha));
        }
    }
    half.setDevicePixelRatio(image.devicePixelRatio() / 2);
    return half;
}

// A blur is made on half the picture's pixels (`ratio` / 2 of them per logical pixel): a wide
// blur loses nothing that way and costs a quarter, and a narrow one is the halving's softening.
// The half width of its box passes there; none when the blur would change no pixel of the
// picture itself. Radii of one box blur alike.
std::optional<int> blurBox(double radius, double ratio)
{
    if (softBlurBox(radius * ratio) == 0) return std::nullopt;
    return softBlurBox(radius * ratio / 2);
}

// The room, in image pixels of the halved picture, that a blur by `radius` spreads into.
int blurRoom(double radius, double ratio) { return softBlurReach(radius * ratio / 2); }

// The picture blurred by `radius`, with just the room the blur spreads into.
BlurredPicture morphBlurred(const QImage& picture, double radius)
{
    const double ratio = picture.devicePixelRatio();
    const int room = blurRoom(radius, ratio);
    return {softBlurred(halvedWithRoom(picture, room), radius), room / (ratio / 2)};
}

}  // namespace

// Draws its widget scaled around an anchor, blurred and faded. A widget's picture is drawn
// afresh for every frame unless the effect keeps it: then the first frame's picture serves the
// whole animation (taken again only when the widget's size or the screen's pixel ratio changes),
// and no descendant paints while it moves. The picture holds the widget and a transparent pixel
// around it, so that its edges stay smooth when it is drawn scaled, and no more: a blur makes the
// room it spreads into. Clipped to an outline, it draws and repaints only inside that.
class MorphEffect final : public QGraphicsEffect {
public:
    MorphEffect(QWidget& widget, QPointF anchor, MorphIn::Picture picture)
        : widget_(widget)
        , anchor_(anchor)
        , keepsPicture_(picture == MorphIn::Picture::kept)
    {
    }

    void setLook(MorphIn::Look look)
    {
        look_ = look;
        // A clipped widget changes only inside its outline.
        if (clip_) {
            widget_.update(clip_().boundingRect().toAlignedRect());
        } else {
            update();
        }
    }

    void clipTo(std::function<QPainterPath()> outline) { clip_ = std::move(outline); }

protected:
    // Where the widget's pixels are drawn: where each look so far has drawn them, blur and
    // overshoot included. It grows with the looks and never shrinks, so that a repaint also
    // clears what an earlier frame drew; it does not reach further than a look does.
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        reach(sourceBoundingRect(Qt::LogicalCoordinates));
        return rect.adjusted(-reached_.left(), -reached_.top(), reached_.right(), reached_.bottom());
    }

    void draw(QPainter* painter) override
    {
        if (look_.opacity <= 0) return;
        const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
        reach(source);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1;
        if (!keepsPicture_ || picture_.isNull() || pictureSource_ != source || picture_.devicePixelRatio() != ratio) {
            picture_ = sourcePixmap(Qt::LogicalCoordinates, &pictureOffset_, QGraphicsEffect::PadToTransparentBorder);
            pictureSource_ = source;
            blurred_ = {};
        }
        const QPixmap& pixmap = picture_;
        const QPoint offset = pictureOffset_;
        if (pixmap.isNull()) return;
        const QTransform look = transformFor(source);
        const BlurredPicture* blurred = blurredPicture(ratio);
        const QPointF at = blurred ? QPointF(offset) - QPointF(blurred->room, blurred->room) : QPointF(offset);
        const QRectF drawn =
            look.mapRect(QRectF(at, blurred ? blurred->image.deviceIndependentSize() : pixmap.deviceIndependentSize()));

        painter->save();
        if (clip_) painter->setClipPath(clip_(), Qt::IntersectClip);
        painter->setOpacity(painter->opacity() * look_.opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        PaintBands::paint(*painter, drawn, [&](QPainter& band) {
            band.setTransform(look, true);
            if (blurred) {
                band.drawImage(at, blurred->image);
            } else {
                band.drawPixmap(offset, pixmap);
            }
        });
        painter->restore();
    }

private:
    // The transform of the look about its pivot on `source`.
    QTransform transformFor(const QRectF& source) const
    {
        const QPointF pivot(source.left() + anchor_.x() * source.width(), source.top() + anchor_.y() * source.height());
        QTransform look;
        look.translate(pivot.x(), pivot.y());
        look.scale(look_.scale, look_.scale);
        look.translate(-pivot.x(), -pivot.y());
        return look;
    }

    // Grows the margins around `source` to hold what the look draws: the picture scaled, the
    // room its blur spreads into and a pixel of smoothed edge.
    void reach(const QRectF& source) const
    {
        if (source.isEmpty()) return;
        const double ratio = widget_.devicePixelRatioF();
        const double room = blurBox(look_.blur, ratio) ? blurRoom(look_.blur, ratio) / (ratio / 2) : 0;
        const QRectF drawn =
            transformFor(source).mapRect(source.adjusted(-room, -room, room, room)).adjusted(-1, -1, 1, 1);
        reached_ = QMarginsF(std::max(reached_.left(), std::ceil(source.left() - drawn.left())),
                             std::max(reached_.top(), std::ceil(source.top() - drawn.top())),
                             std::max(reached_.right(), std::ceil(drawn.right() - source.right())),
                             std::max(reached_.bottom(), std::ceil(drawn.bottom() - source.bottom())));
    }

    // The picture blurred by the look's blur, none when the blur changes no pixel. A kept
    // picture is blurred again only when the blur comes to a step that blurs otherwise.
    const BlurredPicture* blurredPicture(double ratio)
    {
        const std::optional<int> box = blurBox(look_.blur, ratio);
        if (!box) return nullptr;
        if (!keepsPicture_ || blurred_.image.isNull() || box != blurredBy_) {
            blurred_ = morphBlurred(picture_.toImage(), look_.blur);
            blurredBy_ = box;
        }
        return &blurred_;
    }

    QWidget& widget_;
    QPointF anchor_;
    bool keepsPicture_;
    MorphIn::Look look_;
    QPixmap picture_;
    QPoint pictureOffset_;
    QRectF pictureSource_;
    BlurredPicture blurred_;
    std::optional<int> blurredBy_;  // the box of the kept blur
    mutable QMarginsF reached_;
    std::function<QPainterPath()> clip_;
};

namespace {

MorphEffect* morphEffectOf(QWidget* content)
{
    return content ? dynamic_cast<MorphEffect*>(content->graphicsEffect()) : nullptr;
}

}  // namespace

MorphIn::Look MorphIn::lookAt(double progress, double startScale)
{
    return {startScale + (1 - startScale) * progress, kStartBlur * std::max(0.0, 1 - progress),
            std::clamp(progress, 0.0, 1.0)};
}

MorphIn::MorphIn(QWidget& content, double scale, QPointF anchor, Spring animation, Scheduler& scheduler,
                 Picture picture)
    : QObject(&content)
    , content_(&content)
    , startScale_(scale)
    , ticker_(scheduler, [this](double seconds) { return step(seconds); })
{
    auto* effect = new MorphEffect(content, anchor, picture);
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
    if (holdWhile_ && holdWhile_()) {
        show(lookAt(1, startScale_));
        return true;
    }
    formed_ = true;
    if (ourEffect()) content_->setGraphicsEffect(nullptr);  // deletes the effect
    return false;
}

MorphEffect* MorphIn::ourEffect() const { return morphEffectOf(content_); }

void MorphIn::show(Look look)
{
    MorphEffect* effect = ourEffect();
    if (!effect) return;
    if (shown_ && looksAlike(*shown_, look, std::max(content_->width(), content_->height()))) return;
    shown_ = look;
    effect->setLook(look);
}

bool MorphIn::looksAlike(const Look& shown, const Look& next, double extent)
{
    return std::abs(next.scale - shown.scale) * extent < 1.0 / 16 &&
           std::abs(next.opacity - shown.opacity) < 1.0 / 512 && std::abs(next.blur - shown.blur) < 1.0 / 16;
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
    // Leaving content shows as it was when it began to leave.
    auto* effect = new MorphEffect(content, anchor, MorphIn::Picture::kept);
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
        if (MorphEffect* effect = morphEffectOf(content_)) effect->setLook(lookAt(elapsed_, endScale_));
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
                               Scheduler& scheduler, MorphIn::Picture picture)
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
    content.setGraphicsEffect(new MorphEffect(content, QPointF(0.5, 0.5), picture));  // the content owns it
    show(lookAt(presence_.value(), scale));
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
        show(lookAt(presence_.value(), scale_));
        return true;
    }
    if (direction_ == Direction::in && holdWhile_ && holdWhile_()) {
        show(lookAt(1, scale_));
        return true;
    }
    finish();
    return false;
}

void FadeTransition::show(MorphIn::Look look)
{
    MorphEffect* effect = morphEffectOf(content_);
    if (!effect) return;
    if (shown_ && MorphIn::looksAlike(*shown_, look, std::max(content_->width(), content_->height()))) return;
    shown_ = look;
    effect->setLook(look);
}

void FadeTransition::finish()
{
    done_ = true;
    if (!content_) return;
    if (direction_ == Direction::out) {
        content_->hide();
        content_->deleteLater();
    } else if (morphEffectOf(content_)) {
        content_->setGraphicsEffect(nullptr);  // deletes the effect
    }
}

void clipTransitionTo(QWidget& content, std::function<QPainterPath()> outline)
{
    if (MorphEffect* effect = morphEffectOf(&content)) effect->clipTo(std::move(outline));
}
