#pragma once

#include <QChar>
#include <QGlyphRun>

class QFont;

// The font faces Qt keeps loaded once text has been drawn in them: each face's file mapped in
// memory, its tables and its glyphs, kept for the next paint in any size and weight used since
// start. Qt drops them only when they pass a few megabytes, so faces an open card drew (the
// tray's weights, a fallback face) would stay for the rest of the run.
namespace FontFaces {

// Lets go of every face no text still holds, and of the characters below; the next text drawn
// loads what it needs again.
void letGo();

// Single characters of a face, for text set character by character (digits in fixed cells):
// measured and shaped once per face and character rather than on every change and paint of a
// count. Safe from any thread.
double advance(const QFont& font, QChar c);
double widestDigit(const QFont& font);
// The character's glyphs with their origin on the baseline at x = 0, as text drawn at a point
// sets them; empty for a face sized in points (its size depends on the device painted on),
// which is then drawn as text.
QGlyphRun glyph(const QFont& font, QChar c);

}  // namespace FontFaces
