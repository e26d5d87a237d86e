#include "shell/kit/EqualiserBars.h"

#include "shell/kit/IslandTheme.h"
#include "shell/kit/OwnGround.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <cmath>
#include <map>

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

namespace {

// One bar per height, drawn once for a frame's place on the device pixels.
class DancingBarImages {
public:
    static constexpr int stepsPerPixel = 16;

    // The bar of `height` whose left edge lies `phase` device pixels right of a pixel's edge, in
    // a frame `frameHeight` high centred on `centreY` (logical, from the frame's top).
    const QImage& bar(double height, double phase, double centreY, qreal devicePixelRatio)
    {
        if (phase != phase_ || centreY != centreY_ || devicePixelRatio != devicePixelRatio_) {
            images_.clear();
            phase_ = phase;
            centreY_ = centreY;
            devicePixelRatio_ = devicePixelRatio;
        }
        const int step = int(std::lround(height * devicePixelRatio * stepsPerPixel));
        auto found = images_.find(step);
        if (found != images_.end()) return found->second;
        const double rounded = step / (devicePixelRatio * stepsPerPixel);
        const double width = EqualiserBars::barWidth;
        QImage image(int(std::ceil(phase + width * devicePixelRatio)) + 1,
                     int(std::ceil(EqualiserBars::frameHeight * devicePixelRatio)) + 1,
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(devicePixelRatio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(phase / devicePixelRatio, centreY - rounded / 2, width, rounded), width / 2,
                           width / 2);
        painter.fillPath(bar, EqualiserBars::barColor(true));
        painter.end();
        return images_.emplace(step, std::move(image)).first->second;
    }

private:
    double phase_ = -1;
    double centreY_ = 0;
    qreal devicePixelRatio_ = 0;
    std::map<int, QImage> images_;
};

}  // namespace

void EqualiserBars::paintDancing(QPainter& painter, const QRectF& frame, double t, qreal devicePixelRatio)
{
    static DancingBarImages images;
    const std::array<double, barCount> heights = barHeights(true, t);
    const double totalWidth = barCount * barWidth + (barCount - 1) * barSpacing;
    double x = frame.center().x() - totalWidth / 2;
    for (double height : heights) {
        const double device = x * devicePixelRatio;
        const double pixel = std::floor(device);
        painter.drawImage(QPointF(pixel / devicePixelRatio, frame.top()),
                          images.bar(height, device - pixel, frame.height() / 2, devicePixelRatio));
        x += barWidth + barSpacing;
    }
}

int EqualiserBars::filmFrame(double t)
{
    double phase = std::fmod(t, period);
    if (phase < 0) phase += period;
    return int(std::lround(phase / period * filmFrames)) % filmFrames;
}

double EqualiserBars::filmFrameTime(int index) { return index * period / filmFrames; }

namespace {

// One period of the dance on the island's body, `logical` in size at `ratio`, as a frame paints
// it; made once and shared by every instance of that size.
const std::vector<QImage>& filmPictures(QSize logical, qreal ratio)
{
    static std::vector<QImage> frames;
    static QSize madeFor;
    static qreal madeAt = 0;
    if (logical != madeFor || ratio != madeAt) {
        frames.clear();
        const QSize device(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio));
        for (int i = 0; i < EqualiserBars::filmFrames; ++i) {
            QImage image(device, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(IslandTheme::body());
            QPainter painter(&image);
            EqualiserBars::paintDancing(painter, QRectF(QPointF(), logical), EqualiserBars::filmFrameTime(i), ratio);
            painter.end();
            frames.push_back(std::move(image));
        }
        madeFor = logical;
        madeAt = ratio;
    }
    return frames;
}

}  // namespace

void EqualiserBars::setFilmMaker(FilmMaker maker)
{
    hideFilm();
    film_.reset();
    filmRefused_ = false;
    makeFilm_ = std::move(maker);
}

bool EqualiserBars::liesBare() const
{
    if (!OwnGround::liesOnSolidBody(*this)) return false;
    QRect here = rect();
    for (const QWidget* child = this; child; child = child->parentWidget()) {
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

bool EqualiserBars::runFilm()
{
    const double t = danceTime(scheduler_.clock().wallNow());
    filmRuns_ = film_->play([t](double fromNow) { return filmFrame(t + fromNow); }, frameInterval, filmAhead);
    if (filmRuns_) filmFrame_ = filmFrame(t);
    return filmRuns_;
}

bool EqualiserBars::showFilm()
{
    if (filmShown_) {
        // Shown, the film is kept where the bars are by what it watches around them: a frame
        // only picks the film's frame for the moment, or hands it the frames ahead.
        if (runFilm()) return true;
        const int index = filmFrame(danceTime(scheduler_.clock().wallNow()));
        if (index != filmFrame_) film_->showFrame(index);
        filmFrame_ = index;
        return true;
    }
    QWindow* topLevel = window()->windowHandle();
    if (filmRefused_ || !topLevel || !liesBare()) return false;
    if (!film_ || filmTopLevel_ != topLevel) {
        film_ = makeFilm_(*topLevel);
        filmTopLevel_ = topLevel;
        filmSize_ = {};
        filmShown_ = false;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize device(qCeil(width() * ratio), qCeil(height() * ratio));
    if (device != filmSize_ || ratio != filmRatio_) {
        filmShown_ = false;
        if (!film_->load(filmPictures(size(), ratio))) {
            filmRefused_ = true;
            film_.reset();
            return false;
        }
        filmSize_ = device;
        filmRatio_ = ratio;
    }
    film_->place(QRect((QPointF(mapTo(window(), QPoint())) * ratio).toPoint(), device));
    if (!runFilm()) {
        filmFrame_ = filmFrame(danceTime(scheduler_.clock().wallNow()));
        film_->showFrame(filmFrame_);
    }
    watchAround(true);
    filmShown_ = true;
    return true;
}

void EqualiserBars::hideFilm()
{
    if (filmShown_ && film_) film_->hide();
    if (filmShown_) watchAround(false);
    filmShown_ = false;
    filmRuns_ = false;
}

void EqualiserBars::watchAround(bool watch)
{
    for (const QPointer<QWidget>& widget : watched_) {
        if (widget) widget->removeEventFilter(this);
    }
    watched_.clear();
    if (!watch) return;
    for (QWidget* widget = this; widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        watched_.emplace_back(widget);
        if (widget->isWindow()) break;
    }
}

void EqualiserBars::followAround()
{
    if (!filmShown_) return;
    if (liesBare() && devicePixelRatioF() == filmRatio_) {
        film_->place(QRect((QPointF(mapTo(window(), QPoint())) * filmRatio_).toPoint(), filmSize_));
    } else {
        // Painted from the next frame on.
        hideFilm();
        updateTicking();
    }
}

bool EqualiserBars::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint: followAround(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void EqualiserBars::frame()
{
    const bool filmShows = showFilm();
    updateTicking();
    if (filmShows) return;
    hideFilm();
    // On the island's body a frame repaints these few pixels only, at once: a frame that waited
    // for the next turn of the event loop would cost a turn more.
    OwnGround::follow(*this);
    repaint();
}

QSize EqualiserBars::sizeHint() const
{
    return {qCeil(barCount * barWidth + (barCount - 1) * barSpacing), int(frameHeight)};
}

void EqualiserBars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OwnGround::paint(*this, painter);
    const double t = danceTime(scheduler_.clock().wallNow());
    if (active_) {
        paintDancing(painter, QRectF(rect()), t, devicePixelRatioF());
    } else {
        paint(painter, QRectF(rect()), false, t);
    }
}

void EqualiserBars::showEvent(QShowEvent*) { updateTicking(); }
void EqualiserBars::hideEvent(QHideEvent*) { updateTicking(); }

void EqualiserBars::updateTicking()
{
    if (!active_ || !isVisible()) {
        frames_.cancel();
        hideFilm();
        return;
    }
    const double interval = isFilmRunning() ? filmRefill : frameInterval;
    if (frames_.isActive() && interval == tickInterval_) return;
    tickInterval_ = interval;
    frames_ = scheduler_.every(interval, [this] { frame(); });
}
