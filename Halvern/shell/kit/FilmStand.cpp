#include "shell/kit/FilmStand.h"

#include "shell/kit/IslandTheme.h"
#include "shell/kit/OwnGround.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <QtMath>

FilmStand::FilmStand(QWidget& widget, std::function<void()> lost)
    : widget_(widget)
    , lost_(std::move(lost))
{
}

FilmStand::~FilmStand() { withdraw(); }

void FilmStand::setFilmMaker(FilmMaker maker)
{
    withdraw();
    film_.reset();
    refused_ = false;
    makeFilm_ = std::move(maker);
}

bool FilmStand::liesBare(const QWidget& widget)
{
    if (!OwnGround::liesOnSolidBody(widget)) return false;
    QRect here = widget.rect();
    for (const QWidget* child = &widget; child; child = child->parentWidget()) {
        if (child->graphicsEffect()) return false;
        if (child->isWindow()) break;
        here.translate(child->pos());
        // The parent's children after `child` lie over it.
        const QObjectList& siblings = child->parentWidget()->children();
        for (auto it = siblings.rbegin(); it != siblings.rend() && *it != child; ++it) {
            if (!(*it)->isWidgetType()) continue;
            const auto* sibling = static_cast<const QWidget*>(*it);
            if (!sibling->isWindow() && sibling->isVisible() && sibling->geometry().intersects(here)) return false;
        }
    }
    return true;
}

QSize FilmStand::deviceSize(QSize logical, qreal ratio)
{
    return {qCeil(logical.width() * ratio), qCeil(logical.height() * ratio)};
}

QSize FilmStand::deviceSize(const QWidget& widget) { return deviceSize(widget.size(), widget.devicePixelRatioF()); }

QImage FilmStand::groundFrame(QSize logical, qreal ratio)
{
    QImage image(deviceSize(logical, ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(IslandTheme::body());
    return image;
}

bool FilmStand::canStand() const
{
    return !refused_ && widget_.window()->windowHandle() && widget_.isVisible() && liesBare(widget_);
}

bool FilmStand::stand(const std::function<std::vector<QImage>()>& pictures, bool fresh)
{
    if (!canStand()) {
        withdraw();
        return false;
    }
    QWindow* topLevel = widget_.window()->windowHandle();
    if (!film_ || topLevel_ != topLevel) {
        withdraw();
        film_ = makeFilm_(*topLevel);
        topLevel_ = topLevel;
        loadedSize_ = {};
    }
    const qreal ratio = widget_.devicePixelRatioF();
    const QSize device = deviceSize(widget_);
    if (fresh || device != loadedSize_ || ratio != loadedRatio_) {
        if (!film_->load(pictures())) {
            withdraw();
            refused_ = true;
            film_.reset();
            return false;
        }
        loadedSize_ = device;
        loadedRatio_ = ratio;
    }
    place();
    if (!standing_) watch(true);
    standing_ = true;
    return true;
}

void FilmStand::withdraw()
{
    if (!standing_) return;
    standing_ = false;
    if (film_) film_->hide();
    watch(false);
}

void FilmStand::place()
{
    film_->place(QRect((QPointF(widget_.mapTo(widget_.window(), QPoint())) * loadedRatio_).toPoint(), loadedSize_));
}

void FilmStand::watch(bool on)
{
    for (const QPointer<QWidget>& widget : watched_) {
        if (widget) widget->removeEventFilter(this);
    }
    watched_.clear();
    if (!on) return;
    for (QWidget* widget = &widget_; widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        watched_.emplace_back(widget);
        if (widget->isWindow()) break;
    }
}

void FilmStand::follow()
{
    if (!standing_) return;
    if (widget_.isVisible() && liesBare(widget_) && widget_.devicePixelRatioF() == loadedRatio_ &&
        deviceSize(widget_) == loadedSize_) {
        place();
        return;
    }
    withdraw();
    if (lost_) lost_();
}

bool FilmStand::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint: follow(); break;
    case QEvent::Hide:
        // Out of view with the widget, whatever its flags say while the event is sent.
        if (watched == &widget_ && standing_) {
            withdraw();
            if (lost_) lost_();
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
