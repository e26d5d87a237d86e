#include "shell/kit/SymbolIcon.h"

#include "shell/kit/SymbolTable.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPathStroker>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <utility>

Q_LOGGING_CATEGORY(lcSymbols, "com.ardwent.halvern.symbols")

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

// FreeType's outline points are 26.6 fixed point with y growing upwards; a painter's grows down.
QPointF fromFixed(const FT_Vector& point) { return {point.x / 64.0, -point.y / 64.0}; }

int moveTo(const FT_Vector* to, void* path)
{
    static_cast<QPainterPath*>(path)->closeSubpath();
    static_cast<QPainterPath*>(path)->moveTo(fromFixed(*to));
    return 0;
}

int lineTo(const FT_Vector* to, void* path)
{
    static_cast<QPainterPath*>(path)->lineTo(fromFixed(*to));
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* path)
{
    static_cast<QPainterPath*>(path)->quadTo(fromFixed(*control), fromFixed(*to));
    return 0;
}

int cubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* path)
{
    static_cast<QPainterPath*>(path)->cubicTo(fromFixed(*control1), fromFixed(*control2), fromFixed(*to));
    return 0;
}

// The icon font, read from its file by FreeType alone. The font database would first have
// fontconfig read every configuration file and font cache of the system, and match the font
// among all of them: the resting island draws a symbol, so all that would come before its
// first frame.
class IconFont {
public:
    IconFont()
    {
        const QByteArray file = QFile::encodeName(SymbolTable::fontFile());
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
        } else if (FT_New_Face(library_, file.constData(), 0, &face_) != 0) {
            face_ = nullptr;
        } else if (FT_Set_Pixel_Sizes(face_, 0, kSourcePixelSize) != 0) {
            FT_Done_Face(std::exchange(face_, nullptr));
        }
        if (!face_)
            qCWarning(lcSymbols) << "icon font missing, symbols are drawn as circles:" << SymbolTable::fontFile();
    }
    ~IconFont()
    {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    IconFont(const IconFont&) = delete;
    IconFont& operator=(const IconFont&) = delete;

    // The glyph's outline at kSourcePixelSize, unhinted; empty when the font lacks the glyph.
    QPainterPath outline(char32_t codePoint) const
    {
        if (!face_) return {};
        const FT_UInt index = FT_Get_Char_Index(face_, codePoint);
        if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            return {};
        }
        static constexpr FT_Outline_Funcs steps{moveTo, lineTo, conicTo, cubicTo, 0, 0};
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        if (FT_Outline_Decompose(&face_->glyph->outline, &steps, &path) != 0) return {};
        path.closeSubpath();
        return path;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

QPainterPath glyphOutline(char32_t codePoint)
{
    static const IconFont font;
    const QPainterPath path = font.outline(codePoint);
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
