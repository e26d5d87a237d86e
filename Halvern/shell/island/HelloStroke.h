#pragma once

#include <QEasingCurve>
#include <QPainterPath>
#include <QRectF>

// The hand-written word "hello" of the greeting: 21 cubic segments, fitted into a rectangle with
// its proportions kept and centred. The path is open and meant to be stroked.
namespace HelloStroke {

// The scale that fits the word into `rect`.
double scale(const QRectF& rect);
QPainterPath path(const QRectF& rect);
// The first `fraction` (0 to 1) of the path by length; the segment at the cut is split there.
QPainterPath trimmed(const QRectF& rect, double fraction);
// How the word writes itself: a cubic timing curve over `kDrawSeconds`.
QEasingCurve drawCurve();
inline constexpr double kDrawSeconds = 2.29;
// The stroke's width: 9.5 at the word's own size, scaled with it.
inline double lineWidth(const QRectF& rect) { return 9.5 * scale(rect); }

}  // namespace HelloStroke

// The greeting's timeline from the moment it shows: how much of the word is drawn and how far
// its line has come in (0 hidden, 1 in place).
struct GreetingMoment {
    double drawn = 0;
    double line = 0;

    static GreetingMoment at(double seconds);
};
