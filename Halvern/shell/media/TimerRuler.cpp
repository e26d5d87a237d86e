#include "shell/media/TimerRuler.h"

#include "foundation/Haptics.h"
#include "shell/kit/FrameTicker.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"

#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace TimerScale {

double clamped(double minutes) { return std::clamp(minutes, double(shortest), double(longest)); }

int wholeMinutes(double minutes) { return static_cast<int>(std::lround(minutes)); }

bool crossesDetent(double from, double to) { return wholeMinutes(from) != wholeMinutes(to); }

double dragged(double anchor, double dx) { return anchor - dx / pointsPerMinute; }

double tickX(int minute, double value, double width) { return width / 2 + pointsPerMinute * (minute - value); }

double fade(double x, double width)
{
    const double centre = width / 2;
    if (centre <= 0) return 0;
    return std::max(0.0, 1 - std::abs(x - centre) / centre);
}

namespace {
// The part of a scale's width at each end over which its ticks fade out.
constexpr double kEndFade = 0.1;
}  // namespace

std::vector<Tick> ticks(double value, double width, const std::function<double(int minute)>& labelWidth,
                        const TickStyle& style)
{
    std::vector<Tick> result;
    const double span = (width / 2 + style.reach) / pointsPerMinute;
    const int first = static_cast<int>(std::ceil(value - span));
    const int last = static_cast<int>(std::floor(value + span));
    for (int minute = first; minute <= last; ++minute) {
        const double x = tickX(minute, value, width);
        const bool inRange = minute >= shortest && minute <= longest;
        const double strength = inRange ? fade(x, width) : 0;
        Tick tick{minute, x, inRange && std::abs(x - width / 2) < pointsPerMinute / 2, strength * 0.6 + 0.22, 0};
        if (inRange && minute % 5 == 0) {
            // Shown whole or not at all: a number half into the faded ends would be too dim to read.
            const double half = labelWidth(minute) / 2;
            if (x - half >= width * kEndFade && x + half <= width * (1 - kEndFade))
                tick.labelOpacity = std::max(strength * 0.6 + 0.3, readableLabel);
        }
        result.push_back(tick);
    }
    return result;
}

void paint(QPainter& painter, const QSizeF& size, double value, const QColor& accent, const TickStyle& style)
{
    // Drawn on a layer of its own so that the fade at both ends takes the ticks' colours away
    // and leaves whatever lies under the scale.
    const qreal ratio = painter.device()->devicePixelRatioF();
    QImage layer((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const double width = size.width();
        const double foot = size.height() - style.bottomInset;
        const QFont font = IslandLabel::font(style.labelSize, QFont::DemiBold);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        const auto labelWidth = [&metrics](int minute) { return metrics.horizontalAdvance(QString::number(minute)); };
        const std::vector<Tick> scale = ticks(value, width, labelWidth, style);
        for (const Tick& tick : scale) {
            const bool major = tick.minute % 5 == 0;
            QColor color = IslandTheme::primary();
            double lineWidth = 3;
            if (!tick.centred) {
                color = accent;
                color.setAlphaF(float(tick.opacity));
                lineWidth = major ? 2 : 1.2;
            }
            QPen pen(color, lineWidth);
            pen.setCapStyle(style.roundCaps ? Qt::RoundCap : Qt::FlatCap);
            p.setPen(pen);
            const double length = major ? style.majorLength : style.minorLength;
            p.drawLine(QPointF(tick.x, foot - length), QPointF(tick.x, foot));
        }
        QLinearGradient mask(0, 0, width, 0);
        mask.setColorAt(0, Qt::transparent);
        mask.setColorAt(kEndFade, Qt::black);
        mask.setColorAt(1 - kEndFade, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(QRectF(QPointF(), size), mask);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The numbers lie clear of the ends, after the fade.
        for (const Tick& tick : scale) {
            if (tick.labelOpacity <= 0) continue;
            QColor label = accent;
            label.setAlphaF(float(tick.labelOpacity));
            p.setPen(label);
            // Centred on the label's point by its cap height, as the number's ink sits there.
            p.drawText(QPointF(tick.x - labelWidth(tick.minute) / 2, style.labelCentreY + metrics.capHeight() / 2),
                       QString::number(tick.minute));
        }
    }
    painter.drawImage(QPointF(), layer);
}

}  // namespace TimerScale

QRectF ScrubScroll::scrubArea(const QRectF& bounds) { return bounds.adjusted(-6, -8, 6, 8); }

ScrubScroll::Action ScrubScroll::handle(const Event& event, double* delta)
{
    // A stepped wheel has no precise deltas and never scrubs.
    if (event.pixelDelta.isNull() && event.phase == Qt::NoScrollPhase) return Action::none;
    const bool over = event.phase == Qt::ScrollEnd;
    if (event.inside && !over) {
        const double dx = event.pixelDelta.x();
        if (std::abs(dx) > 0.1 && std::abs(dx) > std::abs(event.pixelDelta.y())) {
            scrubbing_ = true;
            if (delta) *delta = dx;
            return Action::move;
        }
        return Action::none;
    }
    if (!scrubbing_) return Action::none;
    scrubbing_ = false;
    return Action::end;
}

namespace {
// The settle: a firm spring, so the ruler lands on its minute without wobbling about it.
Spring settleSpring(double speed) { return {0.7 * speed, 0.8}; }
}  // namespace

TimerRuler::TimerRuler(Scheduler& scheduler, double animationSpeed, QWidget* parent)
    : QWidget(parent)
    , scheduler_(scheduler)
    , animationSpeed_(animationSpeed)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::SizeHorCursor);
    setAccessibleName(tr("Timer length"));
}

TimerRuler::~TimerRuler() = default;

double TimerRuler::preferredHeight() { return canvasHeight + pointerGap + pointerSize + 2; }

bool TimerRuler::isSettling() const { return frames_ && frames_->isTicking(); }

void TimerRuler::load(int minutes)
{
    stopSettling();
    dragAnchor_.reset();
    display(TimerScale::clamped(minutes));
}

void TimerRuler::setValue(double minutes)
{
    const double next = TimerScale::clamped(minutes);
    if (TimerScale::crossesDetent(value_, next)) Haptics::detent();
    display(next);
}

void TimerRuler::settle()
{
    const int minutes = TimerScale::wholeMinutes(value_);
    spring_.jumpTo(value_);
    spring_.animateTo(minutes, settleSpring(animationSpeed_));
    if (spring_.isMoving()) {
        if (!frames_) {
            frames_ = std::make_unique<FrameTicker>(scheduler_, [this](double seconds) {
                spring_.step(seconds);
                display(spring_.isMoving() ? spring_.value() : spring_.target());
                return spring_.isMoving();
            });
        }
        frames_->start();
    } else {
        display(minutes);
    }
    if (onSettled) onSettled(minutes);
    Haptics::tick();
}

void TimerRuler::stopSettling()
{
    if (frames_) frames_->stop();
}

void TimerRuler::display(double minutes)
{
    if (minutes == value_) return;
    value_ = minutes;
    update();
    if (onValueChanged) onValueChanged(value_);
}

bool TimerRuler::scroll(const QPointF& position, const QPointF& pixelDelta, Qt::ScrollPhase phase)
{
    const bool inside = ScrubScroll::scrubArea(QRectF(rect())).contains(position);
    double dx = 0;
    switch (scrollFilter_.handle({pixelDelta, phase, inside}, &dx)) {
    case ScrubScroll::Action::move:
        stopSettling();
        setValue(value_ - dx / TimerScale::pointsPerMinute);
        return true;
    case ScrubScroll::Action::end: settle(); return true;
    case ScrubScroll::Action::none: return false;
    }
    return false;
}

void TimerRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QColor accent = IslandTheme::focusTimer();
    TimerScale::paint(painter, QSizeF(width(), canvasHeight), value_, accent, TimerScale::rulerTicks);
    const double side = pointerSize * SymbolIcon::kEmPerFontSize;
    const QRectF pointer(width() / 2.0 - side / 2, canvasHeight + pointerGap, side, side);
    SymbolIcon::paint(painter, u"arrowtriangle.up.fill", pointer, pointerSize, accent);
}

void TimerRuler::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return event->ignore();
    stopSettling();
    pressX_ = event->position().x();
    dragAnchor_ = value_;
}

void TimerRuler::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragAnchor_) return event->ignore();
    setValue(TimerScale::dragged(*dragAnchor_, event->position().x() - pressX_));
}

void TimerRuler::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragAnchor_ || event->button() != Qt::LeftButton) return event->ignore();
    dragAnchor_.reset();
    settle();
}

void TimerRuler::wheelEvent(QWheelEvent* event)
{
    event->setAccepted(scroll(event->position(), event->pixelDelta(), event->phase()));
}

void TimerRuler::hideEvent(QHideEvent*)
{
    // Off screen nothing moves: the ruler rests where the settle was heading.
    if (!isSettling()) return;
    stopSettling();
    display(spring_.target());
}
