#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

// Whether `text`, set in `font` and `colour` on a dark ground, is legible somewhere in `area`
// of `shot`: the text is drawn on black (at each quarter-pixel offset, as a centred text may
// fall) and slid over the area, and at its best place its grey levels must follow the
// picture's closely (normalised correlation), glyph for glyph, not merely show some light.
// Another text of the same size scores well below.
bool textShows(const QImage& shot, const QRect& area, const QString& text, const QFont& font, const QColor& colour);
