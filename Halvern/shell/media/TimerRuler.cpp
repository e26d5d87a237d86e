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
        // The numbers are drawn after the ends' fade, each faded whole as it nears an end, so
        // that no number is ever shown cut in half.
        struct Label {
            QPointF at;
            QString text;
            QColor color;
        };
        std::vector<Label> labels;
        for (int minute = shortest; minute <= longest; ++minute) {
            const double x = tickX(minute, value, width);
            if (x < -style.reach || x > width + style.reach) continue;
            const bool major = minute % 5 == 0;
            const double strength = fade(x, width);
            const bool centred = std::abs(x - width / 2) < pointsPerMinute / 2;
            QColor color = IslandTheme::primary();
            double lineWidth = 3;
            if (!centred) {
                color = accent;
                color.setAlphaF(float(strength * 0.6 + 0.22));
                lineWidth = major ? 2 : 1.2;
            }
            QPen pen(color, lineWidth);
            pen.setCapStyle(style.roundCaps ? Qt::RoundCap : Qt::FlatCap);
            p.setPen(pen);
            const double length = major ? style.majorLength : style.minorLength;
            p.drawLine(QPointF(x, foot - length), QPointF(x, foot));
            if (!major) continue;
            const QString text = QString::number(minute);
            const double textWidth = metrics.horizontalAdvance(text);
            // Gone by the time its box would touch an end, fully there a fade's length inside.
            const double room = std::min(x - textWidth / 2, width - (x + textWidth / 2));
            const double whole = std::clamp(room / (width * 0.1), 0.0, 1.0);
            if (whole <= 0) continue;
            QColor label = accent;
            label.setAlphaF(float((strength * 0.6 + 0.3) * whole));
            // Centred on the label's point by its cap height, as the number's ink sits there.
            labels.push_back({QPointF(x - textWidth / 2, style.labelCentreY + metrics.capHeight() / 2), text, label});
        }
        QLinearGradient mask(0, 0, width, 0);
        mask.setColorAt(0, Qt::transparent);
        mask.setColorAt(0.1, Qt::black);
        mask.setColorAt(0.9, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(QRectF(QPointF(), size), mask);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const Label& label : labels) {
            p.setPen(label.color);
            p.drawText(label.at, label.text);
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
