#include "ScreenshotText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// How closely `text`, drawn `shift` pixels right of a whole pixel, follows its best place in
// `area` of `shot`: the normalised correlation of their grey levels, 1 for a perfect match.
double textMatch(const QImage& shot, const QRect& area, const QString& text, const QFont& font, const QColor& colour,
                 double shift)
{
    const QFontMetricsF metrics(font);
    QImage drawn(int(metrics.horizontalAdvance(text)) + 8, int(metrics.height()) + 8, QImage::Format_RGB32);
    drawn.fill(Qt::black);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QPointF(4 + shift, 4 + metrics.ascent()), text);
    }
    // The drawn text's box, a pixel of black around it.
    QRect box;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qGray(drawn.pixel(x, y)) > 24) box |= QRect(x, y, 1, 1);
    if (box.isEmpty()) return -1;
    box = box.adjusted(-1, -1, 1, 1).intersected(drawn.rect());
    std::vector<double> glyphs;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) glyphs.push_back(qGray(drawn.pixel(x, y)));
    double mean = 0;
    for (const double g : glyphs) mean += g;
    mean /= double(glyphs.size());
    double spread = 0;
    for (double& g : glyphs) {
        g -= mean;
        spread += g * g;
    }
    const QRect inside = area.intersected(shot.rect());
    std::vector<double> window(glyphs.size());
    double best = -1;
    for (int top = inside.top(); top + box.height() <= inside.bottom() + 1; ++top) {
        for (int left = inside.left(); left + box.width() <= inside.right() + 1; ++left) {
            double sum = 0;
            std::size_t i = 0;
            for (int y = 0; y < box.height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(top + y));
                for (int x = 0; x < box.width(); ++x, ++i) sum += window[i] = qGray(line[left + x]);
            }
            const double windowMean = sum / double(window.size());
            double cross = 0, windowSpread = 0;
            for (i = 0; i < window.size(); ++i) {
                const double w = window[i] - windowMean;
                cross += glyphs[i] * w;
                windowSpread += w * w;
            }
            if (windowSpread > 0) best = std::max(best, cross / std::sqrt(spread * windowSpread));
        }
    }
    return best;
}

}  // namespace

bool textShows(const QImage& shot, const QRect& area, const QString& text, const QFont& font, const QColor& colour)
{
    double best = -1;
    for (const double shift : {0.0, 0.25, 0.5, 0.75})
        best = std::max(best, textMatch(shot, area, text, font, colour, shift));
    return best >= 0.9;
}
