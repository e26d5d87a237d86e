#pragma once

#include "foundation/SpringAnimator.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FrameTicker;
class QPainter;
class Scheduler;

// The minute scale the focus card's ruler and running strip share: whole minutes 5…90 laid
// side by side 6.4 points apart, the one under the centre being the value shown.
namespace TimerScale {

inline constexpr double pointsPerMinute = 6.4;
inline constexpr int shortest = 5;
inline constexpr int longest = 90;

// `minutes` held within shortest…longest, unrounded.
double clamped(double minutes);
// The whole minute a fractional value stands for (halves away from zero).
int wholeMinutes(double minutes);
// Whether moving from `from` to `to` crosses into another whole minute: one detent each time.
bool crossesDetent(double from, double to);
// The value a drag that began at `anchor` reaches after moving `dx` points: to the right lowers.
double dragged(double anchor, double dx);
// Where `minute` sits on a scale `width` wide whose centre shows `value`.
double tickX(int minute, double value, double width);
// How strongly a tick `x` is drawn: 1 at the centre of a scale `width` wide, 0 at its ends.
double fade(double x, double width);

// How the ticks of one scale are drawn.
struct TickStyle {
    double majorLength;  // multiples of 5
    double minorLength;
    double labelSize;  // the number over multiples of 5
    double labelCentreY;
    double bottomInset;  // between the ticks' foot and the scale's bottom
    bool roundCaps;
    double reach;  // how far beyond the edges a tick is still drawn
};
inline constexpr TickStyle rulerTicks{30, 19, 13, 10, 2, false, 14};
inline constexpr TickStyle stripTicks{18, 11, 11, 7, 0, true, 14};

// The least opacity of a number on the scale: the accent at this opacity stands out from the
// card's black by about 5:1, so every number shown reads.
inline constexpr double readableLabel = 0.7;

// One tick of a scale as drawn.
struct Tick {
    int minute;
    double x;
    bool centred;         // the tick under the centre, drawn white and heavy
    double opacity;       // of the accent, before the ends' fade
    double labelOpacity;  // of its number; 0 for none
};
// The ticks of a scale `width` wide around `value`, each 6.4 points apart across the whole
// width, so the scale reaches both edges wherever it stands. Minutes outside shortest…longest
// are drawn faintest and carry no number; a number is shown only where its box lies clear of
// the faded ends, at least readableLabel opaque.
std::vector<Tick> ticks(double value, double width, const std::function<double(int minute)>& labelWidth,
                        const TickStyle& style);

// Draws the minutes of `size` around `value` in `accent`: the tick under the centre white and
// heavy, the others fading toward the ends; both ends fade out.
void paint(QPainter& painter, const QSizeF& size, double value, const QColor& accent, const TickStyle& style);

}  // namespace TimerScale

// Sideways two-finger scrolling as the ruler takes it. Only precise (pixel) deltas count, so a
// stepped mouse wheel never moves the ruler; a scroll that is mostly vertical or outside the
// ruler's area is left alone; the end of a scroll (fingers lifted, or its glide over) ends a
// scrub that was under way.
class ScrubScroll {
public:
    enum class Action { none, move, end };
    struct Event {
        QPointF pixelDelta;  // null for a stepped wheel
        Qt::ScrollPhase phase = Qt::NoScrollPhase;
        bool inside = true;  // within scrubArea()
    };

    // The ruler's bounds grown by 6 points left and right and 8 above and below.
    static QRectF scrubArea(const QRectF& bounds);

    // What `event` does to the ruler; `move` carries its horizontal delta in `delta`.
    Action handle(const Event& event, double* delta = nullptr);
    bool isScrubbing() const { return scrubbing_; }

private:
    bool scrubbing_ = false;
};

// The focus card's minute ruler: dragged with the pointer (6.4 points a minute) or scrolled
// sideways, it follows smoothly, feels a detent per minute crossed and, when let go, springs
// onto the nearest whole minute and hands that to `onSettled`.
class TimerRuler final : public QWidget {
    Q_OBJECT
public:
    TimerRuler(Scheduler& scheduler, double animationSpeed, QWidget* parent = nullptr);
    ~TimerRuler() override;

    // The canvas and the pointer below it.
    static constexpr double canvasHeight = 58;
    static constexpr double pointerGap = 2;
    static constexpr double pointerSize = 11;
    static double preferredHeight();

    double value() const { return value_; }
    // Shows `minutes` at once, without a detent; what the card does each time it shows the ruler.
    void load(int minutes);
    // Moves to a proposed fractional value, clamped; a detent for each whole minute crossed.
    void setValue(double minutes);
    // Springs onto the nearest whole minute and reports it.
    void settle();
    // Takes a wheel event at `position` in this ruler's coordinates; true when it was used.
    bool scroll(const QPointF& position, const QPointF& pixelDelta, Qt::ScrollPhase phase);

    std::function<void(int minutes)> onSettled;
    // Every change of the value shown, moving or settling.
    std::function<void(double minutes)> onValueChanged;

    bool isSettling() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void display(double minutes);
    void stopSettling();

    Scheduler& scheduler_;
    double animationSpeed_;
    double value_ = 25;
    std::optional<double> dragAnchor_;
    double pressX_ = 0;
    ScrubScroll scrollFilter_;
    SpringAnimator spring_;
    std::unique_ptr<FrameTicker> frames_;
};
