#include "shell/kit/SymbolIcon.h"

#include "shell/kit/SymbolTable.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRawFont>

namespace SymbolIcon {
namespace {

// Outlines are taken at this pixel size and scaled down to an em of 1.
constexpr int kSourcePixelSize = 256;

QPainterPath centred(const QPainterPath& path, double scale)
{
    const QRectF bounds = path.boundingRect();
    QTransform transform;
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(path);
}

QPainterPath ring()
{
    QPainterPath path;
    path.addEllipse(QPointF(0, 0), 0.4, 0.4);
    path.addEllipse(QPointF(0, 0), 0.32, 0.32);
    return path;
}

const QRawFont& iconFont()
{
    static const QRawFont font = [] {
        const QString family = SymbolTable::fontFamily();
        if (family.isEmpty()) return QRawFont();
        QFont font(family);
        font.setPixelSize(kSourcePixelSize);
        return QRawFont::fromFont(font);
    }();
    return font;
}

QPainterPath glyphOutline(char32_t codePoint)
{
    const QRawFont& font = iconFont();
    if (!font.isValid() || !font.supportsCharacter(codePoint)) return {};
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
    if (glyphs.size() != 1 || glyphs.first() == 0) return {};
    const QPainterPath path = font.pathForGlyph(glyphs.first());
    return path.isEmpty() ? path : centred(path, 1.0 / kSourcePixelSize);
}

}  // namespace

QPainterPath outline(QStringView symbol)
{
    static QHash<char32_t, QPainterPath> cache;
    const char32_t codePoint = SymbolTable::glyph(symbol).codePoint;
    auto it = cache.find(codePoint);
    if (it == cache.end()) {
        QPainterPath path = glyphOutline(codePoint);
        it = cache.insert(codePoint, path.isEmpty() ? ring() : path);
    }
    return *it;
}

QPainterPath boldOutline(QStringView symbol)
{
    // Thickening is a costly union of paths and the same at every size (the outline is on an em
    // of 1), so each symbol's is made once.
    static QHash<char32_t, QPainterPath> cache;
    const char32_t codePoint = SymbolTable::glyph(symbol).codePoint;
    auto it = cache.find(codePoint);
    if (it == cache.end()) {
        const QPainterPath path = outline(symbol);
        // One shape, so a translucent colour stays even where the thickening overlaps the glyph.
        QPainterPathStroker stroker;
        stroker.setWidth(2 * kBoldGrowth);
        stroker.setJoinStyle(Qt::RoundJoin);
        it = cache.insert(codePoint, path.united(stroker.createStroke(path)).simplified());
    }
    return *it;
}

void paint(QPainter& painter, QStringView symbol, const QRectF& frame, double fontSize, const QColor& color,
           QFont::Weight weight)
{
    const double em = fontSize * kEmPerFontSize;
    QTransform transform;
    transform.translate(frame.center().x(), frame.center().y());
    transform.scale(em, em);
    const QPainterPath path = weight >= QFont::DemiBold ? boldOutline(symbol) : outline(symbol);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(transform.map(path), color);
    painter.restore();
}

}  // namespace SymbolIcon
