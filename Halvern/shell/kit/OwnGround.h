#pragma once

class QPainter;
class QWidget;

// A small widget that animates (equaliser bars, a spinner) repaints many times a second. Were
// it see-through, every widget under it would repaint those pixels with it, each frame, down to
// the panel. Where it lies on the island's solid body it paints that body as its own ground and
// is opaque instead, so that a frame repaints its own few pixels and nothing else.
namespace OwnGround {

// Marks `area` as lying on the island's solid body: what it holds may paint the body as its
// ground.
void markSolidBody(QWidget& area);
// Marks `area` as showing glass (or no longer): nothing inside it lies on a solid body, marked
// or not.
void markGlass(QWidget& area, bool glass);

// Whether `widget` lies on a marked area, on no glass, and wholly inside every mask around it
// (the island's outline): whether the island's solid body is all there is under it.
bool liesOnSolidBody(const QWidget& widget);

// Whether the outline around a widget must hold it already, or may still be growing around it
// (a card laid out at the size the island is heading for, shown while it grows).
enum class Outline { holdsIt, growsAroundIt };
// Whether `widget` lies on a marked area and on no glass; with `holdsIt`, also wholly inside
// every mask around it, as `liesOnSolidBody` asks.
bool liesOnBody(const QWidget& widget, Outline outline);

// Before a frame's update(): makes `widget` opaque when it lies on a marked area and wholly
// inside every mask around it (the island's outline), and see-through otherwise. Answers
// whether it is opaque.
bool follow(QWidget& widget);

// At the start of the widget's paint: fills its rectangle with the body while it is opaque.
void paint(const QWidget& widget, QPainter& painter);

}  // namespace OwnGround
