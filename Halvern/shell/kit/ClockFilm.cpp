#include "shell/kit/ClockFilm.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

ClockFilm::ClockFilm(QWidget& widget, Scheduler& scheduler, std::function<void()> lost)
    : widget_(widget)
    , scheduler_(scheduler)
    , lost_(std::move(lost))
    , stand_(widget, [this] {
        next_.cancel();
        playing_ = running_ = false;
        if (lost_) lost_();
    })
{
}

bool ClockFilm::play(Timeline timeline)
{
    timeline_ = std::move(timeline);
    if (!make()) {
        stop();
        return false;
    }
    return true;
}

void ClockFilm::stop()
{
    next_.cancel();
    stand_.withdraw();
    playing_ = running_ = false;
}

double ClockFilm::sinceStart() const { return start_.msecsTo(scheduler_.clock().wallNow()) / 1000.0; }

int ClockFilm::frameAt(double seconds) const
{
    const auto after = std::upper_bound(begins_.begin(), begins_.end(), qint64(std::llround(seconds * 1000)));
    return int(std::max<std::ptrdiff_t>(0, std::distance(begins_.begin(), after) - 1));
}

double ClockFilm::refillAt() const
{
    // At least half of a film plays before it is made again, however close its changes come.
    return ends_ ? std::max(double(*ends_) / 1000 - refillBefore, double(*ends_) / 2000) : 0;
}

bool ClockFilm::make()
{
    // Nothing is made where no film can stand: the widget paints its changes.
    if (!stand_.canStand()) return false;
    start_ = scheduler_.clock().wallNow();
    begins_ = {0};
    ends_.reset();
    // In whole milliseconds, as the clock counts: each change is read at the moment it comes.
    while (true) {
        const std::optional<double> next = timeline_.nextChange(start_.addMSecs(begins_.back()));
        if (!next) break;
        const qint64 at = begins_.back() + std::max<qint64>(1, std::llround(*next * 1000));
        if (at >= qint64(horizon * 1000) || int(begins_.size()) == mostFrames) {
            ends_ = at;
            break;
        }
        begins_.push_back(at);
    }
    const auto pictures = [this] {
        std::vector<QImage> frames;
        frames.reserve(begins_.size());
        for (const qint64 begin : begins_) {
            QImage image = FilmStand::groundFrame(widget_.size(), widget_.devicePixelRatioF());
            QPainter painter(&image);
            timeline_.paint(painter, start_.addMSecs(begin));
            painter.end();
            frames.push_back(std::move(image));
        }
        return frames;
    };
    if (!stand_.stand(pictures, true)) return false;
    playing_ = true;
    running_ = false;
    shown_ = -1;
    advance();
    return true;
}

void ClockFilm::advance()
{
    FilmWindow* film = stand_.film();
    if (!film) return;
    const double now = sinceStart();
    // A film near its end (or one the clock went back past) is made again from now.
    if ((ends_ && now >= refillAt()) || now < 0) {
        if (!make()) {
            stop();
            if (lost_) lost_();
        }
        return;
    }
    const double ahead = (ends_ ? double(*ends_) / 1000 : horizon) - now;
    running_ = film->play([this, now](double fromNow) { return frameAt(now + fromNow); }, placing, ahead);
    const int frame = frameAt(now);
    if (!running_ && frame != shown_) film->showFrame(frame);
    shown_ = frame;
    // Running, the film needs the app again shortly before its end; shown frame by frame, at
    // its next change too. A picture that never changes needs nothing more.
    std::optional<double> wake;
    if (ends_) wake = refillAt() - now;
    if (!running_ && std::size_t(frame) + 1 < begins_.size())
        wake = double(begins_[std::size_t(frame) + 1]) / 1000 - now;
    next_.cancel();
    if (wake) next_ = scheduler_.after(std::max(0.0, *wake), [this] { advance(); });
}
