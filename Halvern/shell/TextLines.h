#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Plain text wrapped into a few lines: broken at word boundaries (anywhere inside a word too
// long for a line), at most `maxLines` lines, the last one ending in "…" when text is left
// over. Line breaks of the text are kept. Nothing is read as markup.
namespace TextLines {

QStringList lines(const QString& text, const QFont& font, double width, int maxLines);
// The height of those lines.
double height(const QString& text, const QFont& font, double width, int maxLines);
// Draws them from the top of `box` in the painter's pen, each aligned by `horizontal`.
void paint(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, int maxLines,
           Qt::Alignment horizontal);

}  // namespace TextLines
