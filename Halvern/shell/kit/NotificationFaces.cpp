#include "shell/kit/NotificationFaces.h"

#include "notifications/AppIconProvider.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SoftBlur.h"
#include "shell/kit/SymbolIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kShadowOpacity = 0.55;
constexpr double kShadowRadius = 2;
constexpr double kShadowOffsetY = 1;

std::optional<QImage> installedIcon(const QString& bundleID, const QString& appName)
{
    return AppIconProvider::icon(bundleID, appName);
}

NotificationFace::IconLookup& iconLookup()
{
    static NotificationFace::IconLookup lookup = installedIcon;
    return lookup;
}

NotificationSource sourceOf(const IslandNotification& notification)
{
    return NotificationSource::from(notification.bundleID, notification.appName);
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity * color.alphaF()));
    return color;
}

// `image` scaled to cover `frame`, its excess cut off evenly on both sides.
QRectF coverSource(const QImage& image, const QRectF& frame)
{
    const QSizeF size = image.size();
    if (size.isEmpty() || frame.isEmpty()) return {};
    const double scale = std::max(frame.width() / size.width(), frame.height() / size.height());
    const QSizeF shown(frame.width() / scale, frame.height() / scale);
    return QRectF(QPointF((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2), shown);
}

// `frame` shrunk to `size`'s proportions, centred.
QRectF fitted(const QSizeF& size, const QRectF& frame)
{
    if (size.isEmpty()) return frame;
    const QSizeF shown = size.scaled(frame.size(), Qt::KeepAspectRatio);
    return QRectF(frame.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
}

// The badge's shadow: the opaque parts of `shape` (drawn in `frame`) in black, softened and
// dropped a point.
void paintShadow(QPainter& painter, const QRectF& frame, const std::function<void(QPainter&, const QRectF&)>& shape)
{
    paintShapeShadow(painter, frame, shape, IslandTheme::black(kShadowOpacity), kShadowRadius,
                     QPointF(0, kShadowOffsetY));
}

// Repaints `view` when the icon of the app of its `notification` (as it is then) arrives.
void repaintWhenIconArrives(QWidget* view, const IslandNotification& notification)
{
    QObject::connect(&AppIconProvider::instance(), &AppIconProvider::arrived, view,
                     [view, &notification](const QString& key) {
                         if (AppIconProvider::isFor(key, notification.bundleID, notification.appName)) view->update();
                     });
}

}  // namespace

namespace NotificationFace {

void setIconLookup(IconLookup lookup) { iconLookup() = lookup ? std::move(lookup) : IconLookup(installedIcon); }

std::optional<QImage> appIcon(const IslandNotification& notification)
{
    return iconLookup()(notification.bundleID, notification.appName);
}

void paintAvatar(QPainter& painter, const QRectF& face, const IslandNotification& notification, bool showsBadge)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(face);
    if (!notification.contactImage.isNull()) {
        painter.setClipPath(circle, Qt::IntersectClip);
        painter.drawImage(face, notification.contactImage, coverSource(notification.contactImage, face));
        painter.setClipping(false);
    } else {
        const QColor tint = sourceOf(notification).tint();
        QLinearGradient wash(face.topLeft(), face.bottomRight());
        wash.setColorAt(0, withOpacity(tint, 0.85));
        wash.setColorAt(1, withOpacity(tint, 0.5));
        painter.fillPath(circle, wash);
        const QFont font = IslandLabel::font(initialsSize(face.width()), QFont::Bold);
        painter.setFont(font);
        painter.setPen(IslandTheme::primary());
        const QString text = avatarText(notification);
        painter.drawText(face, Qt::AlignCenter, QFontMetricsF(font).elidedText(text, Qt::ElideNone, face.width()));
    }
    painter.restore();
    if (showsBadge) paintBadge(painter, badgeFrame(face), notification);
}

void paintBadge(QPainter& painter, const QRectF& frame, const IslandNotification& notification)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (const std::optional<QImage> icon = appIcon(notification); icon && !icon->isNull()) {
        const QSizeF logical = icon->deviceIndependentSize();
        const auto draw = [&](QPainter& target, const QRectF& box) { target.drawImage(fitted(logical, box), *icon); };
        paintShadow(painter, frame, draw);
        draw(painter, frame);
    } else {
        const NotificationSource source = sourceOf(notification);
        const auto disc = [&](QPainter& target, const QRectF& box) {
            target.setPen(Qt::NoPen);
            target.setBrush(source.tint());
            target.drawEllipse(box);
        };
        paintShadow(painter, frame, disc);
        disc(painter, frame);
        SymbolIcon::paint(painter, badgeSymbol(source), frame, badgeSymbolSize(frame.width()), IslandTheme::primary(),
                          QFont::DemiBold);
    }
    painter.restore();
}

}  // namespace NotificationFace

// ---- Views ---------------------------------------------------------------------------------

NotificationAvatarView::NotificationAvatarView(IslandNotification notification, double size, bool showsBadge,
                                               QWidget* parent)
    : QWidget(parent)
    , notification_(std::move(notification))
    , size_(size)
    , showsBadge_(showsBadge)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    if (showsBadge_) repaintWhenIconArrives(this, notification_);
}

void NotificationAvatarView::setNotification(const IslandNotification& notification)
{
    notification_ = notification;
    update();
}

QSize NotificationAvatarView::sizeHint() const
{
    const double side = size_ + (showsBadge_ ? NotificationFace::badgeOverhang(size_) : 0);
    return {int(std::ceil(side)), int(std::ceil(side))};
}

void NotificationAvatarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    NotificationFace::paintAvatar(painter, QRectF(0, 0, size_, size_), notification_, showsBadge_);
}

AppBadgeIcon::AppBadgeIcon(IslandNotification notification, double size, QWidget* parent)
    : QWidget(parent)
    , notification_(std::move(notification))
    , size_(size)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    repaintWhenIconArrives(this, notification_);
}

void AppBadgeIcon::setNotification(const IslandNotification& notification)
{
    notification_ = notification;
    update();
}

QSize AppBadgeIcon::sizeHint() const { return {int(std::ceil(size_)), int(std::ceil(size_))}; }

void AppBadgeIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    NotificationFace::paintBadge(painter, QRectF(0, 0, size_, size_), notification_);
}
