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
    , stand_(*this, [this] {
        // Painted from the next frame on.
        filmRuns_ = false;
        updateTicking();
    })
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
        for (int i = 0; i < EqualiserBars::filmFrames; ++i) {
            QImage image = FilmStand::groundFrame(logical, ratio);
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

bool EqualiserBars::runFilm()
{
    const double t = danceTime(scheduler_.clock().wallNow());
    filmRuns_ = stand_.film()->play([t](double fromNow) { return filmFrame(t + fromNow); }, frameInterval, filmAhead);
    if (filmRuns_) filmFrame_ = filmFrame(t);
    return filmRuns_;
}

bool EqualiserBars::showFilm()
{
    FilmWindow* shown = stand_.film();
    if (shown) {
        // Shown, the film is kept where the bars are by its stand: a frame only picks the film's
        // frame for the moment, or hands it the frames ahead.
        if (runFilm()) return true;
        const int index = filmFrame(danceTime(scheduler_.clock().wallNow()));
        if (index != filmFrame_) shown->showFrame(index);
        filmFrame_ = index;
        return true;
    }
    if (!stand_.stand([this] { return filmPictures(size(), devicePixelRatioF()); }, false)) return false;
    if (!runFilm()) {
        filmFrame_ = filmFrame(danceTime(scheduler_.clock().wallNow()));
        stand_.film()->showFrame(filmFrame_);
    }
    return true;
}

void EqualiserBars::hideFilm()
{
    stand_.withdraw();
    filmRuns_ = false;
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
