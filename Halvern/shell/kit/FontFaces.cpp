#include "shell/kit/FontFaces.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QTextLayout>

#include <QtGui/private/qfont_p.h>

#include <algorithm>
#include <optional>

namespace {

struct Character {
    double advance = 0;
    std::optional<QGlyphRun> glyph;  // shaped on first draw
};

struct Face {
    std::optional<double> widestDigit;
    QHash<char16_t, Character> characters;
};

QMutex facesLock;
QHash<QFont, Face> faces;  // a handful: the island's sizes and weights

Character& characterOf(const QFont& font, QChar c)
{
    Face& face = faces[font];
    auto known = face.characters.find(c.unicode());
    if (known == face.characters.end()) {
        known = face.characters.insert(c.unicode(),
                                       {.advance = QFontMetricsF(font).horizontalAdvance(c), .glyph = std::nullopt});
    }
    return *known;
}

QGlyphRun shaped(const QFont& font, QChar c)
{
    QTextLayout layout(QString(c), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (!line.isValid() || runs.size() != 1) return {};
    QGlyphRun run = runs.front();
    QList<QPointF> positions = run.positions();
    for (QPointF& position : positions) position.ry() -= line.ascent();
    run.setPositions(positions);
    return run;
}

}  // namespace

void FontFaces::letGo()
{
    {
        const QMutexLocker locker(&facesLock);
        faces.clear();
    }
    // The same clearing Qt does when the fonts on the system change: a font asked for again
    // finds its face anew, and a text layout still holding a face keeps it until it lets go.
    QFontCache::instance()->clear();
}

double FontFaces::advance(const QFont& font, QChar c)
{
    const QMutexLocker locker(&facesLock);
    return characterOf(font, c).advance;
}

double FontFaces::widestDigit(const QFont& font)
{
    const QMutexLocker locker(&facesLock);
    std::optional<double>& widest = faces[font].widestDigit;
    if (!widest) {
        widest = 0;
        for (char digit = '0'; digit <= '9'; ++digit)
            widest = std::max(*widest, characterOf(font, QChar(digit)).advance);
    }
    return *widest;
}

QGlyphRun FontFaces::glyph(const QFont& font, QChar c)
{
    if (font.pixelSize() <= 0) return {};
    const QMutexLocker locker(&facesLock);
    Character& character = characterOf(font, c);
    if (!character.glyph) character.glyph = shaped(font, c);
    return *character.glyph;
}
