#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// A file's icon as the file manager would show it: the desktop icon theme's icon for the file's
// type (its own, else its generic one), else a glyph for the kind of file. The type is told by
// the name alone: nothing of the file is read.
namespace FileIcon {

// Whether the file's type is a still picture.
bool isImage(const QString& path);

// The system symbol standing for the file's kind: folder, picture, film, sound or document.
QString kindSymbol(const QString& path);

// The theme's icon for the file's type, `side` pixels square; none when the theme has none.
// Icons are kept per type and size, so each is loaded once.
std::optional<QImage> themeImage(const QString& path, int side);

// Draws the file's icon fitted in `frame`: the theme's icon, else the kind's glyph in `glyphColour`.
void paint(QPainter& painter, const QString& path, const QRectF& frame, const QColor& glyphColour);

}  // namespace FileIcon
