#include "shell/agents/SignalField.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct RGB {
    double r, g, b;
};

const RGB warmWhite{1.0, 0.97, 0.92};

RGB mix(RGB from, RGB to, double amount)
{
    return {from.r + (to.r - from.r) * amount, from.g + (to.g - from.g) * amount, from.b + (to.b - from.b) * amount};
}

QColor colour(RGB rgb) { return QColor::fromRgbF(float(rgb.r), float(rgb.g), float(rgb.b)); }

RGB rgbOf(const QColor& color)
{
    const QColor srgb = color.toRgb();
    return {srgb.redF(), srgb.greenF(), srgb.blueF()};
}

}  // namespace

SignalSim::Frame SignalSim::step(QSizeF size, double seconds, SignalMode mode, const QColor& accent, int pulse)
{
    if (!start_) start_ = seconds;
    const double t = seconds - *start_;
    double dt = 1.0 / 30;
    if (last_) {
        const double d = seconds - *last_;
        dt = (std::isfinite(d) && d >= 0) ? std::min(d, maxStep) : 0;
    }
    last_ = seconds;

    double rate = 0.05;
    RGB base = warmWhite;
    double amplitude = 0.16;
    bool sparkles = false;
    switch (mode.kind) {
    case SignalMode::Kind::working: {
        const double i = std::isfinite(mode.intensity) ? std::clamp(mode.intensity, 0.0, 1.0) : 0.0;
        rate = 0.9 * (0.35 + 0.9 * i);
        base = mix(warmWhite, rgbOf(accent), 0.35);
        amplitude = 0.34;
        sparkles = true;
        break;
    }
    case SignalMode::Kind::waiting:
        rate = 0.08;
        base = {1.0, 0.76, 0.32};
        amplitude = 0.22 + 0.16 * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * t / 3.2));
        sparkles = true;
        break;
    case SignalMode::Kind::idle: break;
    }
    drift_ += dt * rate;
    const RGB highlight = mix(base, warmWhite, 0.5);

    if (pulse != lastPulse_) {
        lastPulse_ = pulse;
        pulseStartedAt_ = t;
    }
    const double sincePulse = t - pulseStartedAt_;

    Frame frame{colour(base), colour(highlight), {}};
    const double width = std::max(0.0, size.width());
    const double height = std::max(0.0, size.height());
    const int cols = columns(width);
    const int rows = int(height / spacing) + 1;
    const double x0 = (width - (cols - 1) * spacing) / 2;
    const double y0 = (height - (rows - 1) * spacing) / 2;
    const double front = (width + 24) * 2 * sincePulse - 12;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double x = x0 + spacing * c;
            const double y = y0 + spacing * r;
            const double a = 0.61 * r;
            const double u = 0.47 * c - drift_;
            const double v = 0.5 + 0.5 * std::sin(0.7 * t + 1.3 * a + 1.9 * u) *
                                       std::sin(0.8 * u - 2.1 * a - 0.45 * t) * std::sin(0.3 * t + 0.55 * (a + u));
            double s = (v - 0.62) / 0.36;
            s = std::isfinite(s) ? std::clamp(s, 0.0, 1.0) : 0.0;
            double alpha = amplitude * s * s * (3 - 2 * s);
            if (sparkles && v > 0.985) alpha = std::max(alpha, 0.62);
            if (sincePulse < 0.55) {
                const double dist = std::abs(x - front);
                if (dist < 14) alpha = std::max(alpha, 0.5 * (1 - dist / 14));
            }
            if (alpha > 0.02) frame.dots.push_back({x, y, alpha, alpha > 0.5});
        }
    }
    return frame;
}

SignalField::SignalField(Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , scheduler_(scheduler)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void SignalField::setMode(SignalMode mode)
{
    if (mode == mode_) return;
    mode_ = mode;
    follow();
}

void SignalField::setAccent(const QColor& accent)
{
    if (accent == accent_) return;
    accent_ = accent;
    step();
}

void SignalField::setPulse(int pulse)
{
    if (pulse == pulse_) return;
    pulse_ = pulse;
    step();
}

void SignalField::setReduceMotion(bool reduce)
{
    if (reduce == reduceMotion_) return;
    reduceMotion_ = reduce;
    follow();
}

void SignalField::showEvent(QShowEvent*) { follow(); }

void SignalField::resizeEvent(QResizeEvent*) { frame_.reset(); }

void SignalField::hideEvent(QHideEvent*) { tick_.cancel(); }

void SignalField::follow()
{
    const double interval = mode_.kind == SignalMode::Kind::idle ? 1.0 / 12 : 1.0 / 30;
    if (!isVisible() || reduceMotion_) {
        tick_.cancel();
        step();
        return;
    }
    if (tick_.isActive() && interval == tickInterval_) return;
    tickInterval_ = interval;
    tick_ = scheduler_.every(interval, [this] { step(); });
}

QRect SignalField::dotArea(const SignalSim::Dot& dot)
{
    // The dot is 1.5 px across; antialiasing reaches a pixel further.
    return QRect(int(std::floor(dot.x - 1.75)), int(std::floor(dot.y - 1.75)), 4, 4);
}

void SignalField::step()
{
    SignalSim::Frame next = sim_.step(size(), scheduler_.now(), mode_, accent_, pulse_);
    if (!frame_ || frame_->base != next.base || frame_->highlight != next.highlight) {
        frame_ = std::move(next);
        update();
        return;
    }
    // Dots come in grid order, each place once: walk both frames together. A dot counts as
    // changed when its 8-bit alpha or its colour would.
    const auto level = [](const SignalSim::Dot& dot) { return int(std::lround(dot.alpha * 255)); };
    const auto before = [](const SignalSim::Dot& a, const SignalSim::Dot& b) {
        return a.y < b.y || (a.y == b.y && a.x < b.x);
    };
    QRegion changed;
    auto old = frame_->dots.cbegin();
    auto now = next.dots.cbegin();
    while (old != frame_->dots.cend() || now != next.dots.cend()) {
        if (now == next.dots.cend() || (old != frame_->dots.cend() && before(*old, *now))) {
            changed += dotArea(*old++);
        } else if (old == frame_->dots.cend() || before(*now, *old)) {
            changed += dotArea(*now++);
        } else {
            if (level(*old) != level(*now) || old->highlight != now->highlight) changed += dotArea(*now);
            ++old;
            ++now;
        }
    }
    frame_ = std::move(next);
    if (!changed.isEmpty()) update(changed);
}

void SignalField::paintEvent(QPaintEvent*)
{
    if (!frame_) frame_ = sim_.step(size(), scheduler_.now(), mode_, accent_, pulse_);
    const SignalSim::Frame& frame = *frame_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setPen(Qt::NoPen);
    for (const SignalSim::Dot& dot : frame.dots) {
        QColor color = dot.highlight ? frame.highlight : frame.base;
        color.setAlphaF(float(dot.alpha));
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(dot.x - 0.75, dot.y - 0.75, 1.5, 1.5), 0.4, 0.4);
    }
}
