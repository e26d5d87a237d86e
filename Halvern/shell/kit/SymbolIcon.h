#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QStringView>

class QPainter;

// Draws a system symbol name with its glyph from the icon font (SymbolTable).
namespace SymbolIcon {

// The icon font's glyphs sit inside a padded square; on an em 1.2 times a text size a glyph
// is about as tall as the system's symbol at that text size.
inline constexpr double kEmPerFontSize = 1.2;

// The symbol's outline on an em of 1, centred on the origin. Without the icon font every
// symbol is a ring.
QPainterPath outline(QStringView symbol);

// How much a bold symbol's outline grows on every edge, on an em of 1: the icon font has one
// weight, and a bold system symbol is that much heavier.
inline constexpr double kBoldGrowth = 0.025;

// The outline thickened by kBoldGrowth on every edge, as one shape; made once per symbol.
QPainterPath boldOutline(QStringView symbol);

// Draws `symbol` the size the system font of `fontSize` would give it, filled with `color`,
// centred in `frame`; at DemiBold and heavier weights its strokes are thickened.
void paint(QPainter& painter, QStringView symbol, const QRectF& frame, double fontSize, const QColor& color,
           QFont::Weight weight = QFont::Normal);

}  // namespace SymbolIcon
