#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRectF;
class QWidget;

// The settings window's shared look: its type, its greys (white at an opacity over the
// window's near-black background) and the measures every row keeps.
namespace SettingsStyle {

// Inter at a pixel size and weight.
QFont font(double size, QFont::Weight weight = QFont::Normal);

QColor primaryText();    // titles and values
QColor secondaryText();  // captions, subtitles, explanations
QColor rowTitle();       // a row's label: white at 0.92
QColor white(double opacity);
QColor errorText();  // what went wrong, under the row it concerns
QColor accent();     // the tint of every control

inline constexpr int kRowInset = 16;
inline constexpr int kRowHeight = 44;

// The hairline along a row's bottom edge, from `kRowInset` to the right edge.
void paintDivider(QPainter& painter, const QWidget& row);
// A focus mark: a ring in the accent colour, 2 wide, around `shape`'s rounded rectangle with a
// gap between them; it reaches `kFocusReach` beyond the shape.
void paintFocusRing(QPainter& painter, const QRectF& shape, double radius);
inline constexpr double kFocusGap = 2.5;
inline constexpr double kFocusReach = kFocusGap + 1;

// A text as a button or a menu shows it literally: an "&" stays an "&" rather than marking
// a shortcut.
QString literalButtonText(const QString& text);

// The window's dark palette with the accent as highlight, for the window and what it shows.
void applyDarkPalette(QWidget& widget);

}  // namespace SettingsStyle
