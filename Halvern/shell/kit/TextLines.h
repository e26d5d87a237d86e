#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextOption>

class QPainter;

// Plain text wrapped into a few lines: broken at word boundaries (anywhere inside a word too
// long for a line) unless another wrap is asked for, at most `maxLines` lines, the last one ending in "…" when text is
// left over. Line breaks of the text are kept. Nothing is read as markup.
namespace TextLines {

QStringList lines(const QString& text, const QFont& font, double width, int maxLines,
                  QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere);
// The height of those lines.
double height(const QString& text, const QFont& font, double width, int maxLines,
              QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere);
// Draws them from the top of `box` in the painter's pen, each aligned by `horizontal`.
void paint(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, int maxLines,
           Qt::Alignment horizontal, QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere);

// A message's lines, as the notification list and the peek show it: `text` broken into at most
// `maxLines` lines of `width` at word boundaries (anywhere when a word is longer than a line);
// what does not fit runs on into the last line, which ends in an ellipsis.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int maxLines);

}  // namespace TextLines
