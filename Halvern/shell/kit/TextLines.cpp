#include "shell/kit/TextLines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace TextLines {

QStringList lines(const QString& text, const QFont& font, double width, int maxLines, QTextOption::WrapMode wrap)
{
    QStringList result;
    if (text.isEmpty() || maxLines <= 0 || width <= 0) return result;
    QString flowing = text;
    flowing.replace(QLatin1String("\r\n"), QStringLiteral("\n"));
    flowing.replace(u'\r', u'\n');
    flowing.replace(u'\n', QChar::LineSeparator);

    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetricsF metrics(font);
    while (result.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const int start = line.textStart();
        const int length = line.textLength();
        const bool last = result.size() == maxLines - 1;
        const bool more = start + length < flowing.size();
        if (last && more) {
            // What is left goes on the last line, cut with an ellipsis.
            QString rest = flowing.mid(start);
            rest.replace(QChar::LineSeparator, u' ');
            result.append(metrics.elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        QString piece = flowing.mid(start, length);
        piece.remove(QChar::LineSeparator);
        while (piece.endsWith(u' ')) piece.chop(1);
        result.append(piece);
    }
    layout.endLayout();
    return result;
}

double height(const QString& text, const QFont& font, double width, int maxLines, QTextOption::WrapMode wrap)
{
    return lines(text, font, width, maxLines, wrap).size() * QFontMetricsF(font).lineSpacing();
}

void paint(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, int maxLines,
           Qt::Alignment horizontal, QTextOption::WrapMode wrap)
{
    const QFontMetricsF metrics(font);
    const double step = metrics.lineSpacing();
    painter.setFont(font);
    double y = box.top();
    for (const QString& line : lines(text, font, box.width(), maxLines, wrap)) {
        if (y + metrics.height() > box.bottom() + 0.5) break;
        painter.drawText(QRectF(box.left(), y, box.width(), step), horizontal | Qt::AlignTop | Qt::TextSingleLine,
                         line);
        y += step;
    }
}

QStringList wrappedLines(const QString& text, const QFont& font, double width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || maxLines <= 0 || width <= 0) return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lastStart = 0;
    int end = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        end = line.textStart() + line.textLength();
        lines.append(text.mid(lastStart, line.textLength()).trimmed());
    }
    layout.endLayout();
    if (!lines.isEmpty() && !text.mid(end).trimmed().isEmpty()) {
        // The rest runs on into the last line, which ends in an ellipsis.
        lines.last() = QFontMetricsF(font).elidedText(text.mid(lastStart).simplified(), Qt::ElideRight, width);
    }
    return lines;
}

}  // namespace TextLines
