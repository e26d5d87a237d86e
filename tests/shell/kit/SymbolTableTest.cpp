#include "shell/kit/SymbolIcon.h"
#include "shell/kit/SymbolTable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>

namespace {

// Icon name → code point, as the icon font's own stylesheet lists them.
QHash<QString, char32_t> stylesheetCodePoints()
{
    QFile file("/usr/share/fonts-materialdesignicons-webfont/scss/_variables.scss");
    if (!file.open(QIODevice::ReadOnly)) return {};
    QHash<QString, char32_t> codePoints;
    static const QRegularExpression entry(R"re("([a-z0-9-]+)":\s*([0-9A-Fa-f]{4,5}),)re");
    for (const QRegularExpressionMatch& match : entry.globalMatch(QString::fromUtf8(file.readAll()))) {
        codePoints.insert(match.captured(1), char32_t(match.captured(2).toUInt(nullptr, 16)));
    }
    return codePoints;
}

TEST(SymbolTableTest, EveryIconNameHasTheCodePointTheFontListsForIt)
{
    const QHash<QString, char32_t> stylesheet = stylesheetCodePoints();
    ASSERT_GT(stylesheet.size(), 1000) << "the icon font's stylesheet is missing: run tools/setup.sh";
    const auto check = [&](QStringView symbol, const SymbolGlyph& glyph) {
        const QString icon = glyph.iconName.toString();
        ASSERT_TRUE(stylesheet.contains(icon))
            << symbol.toString().toStdString() << " → unknown icon " << icon.toStdString();
        EXPECT_EQ(stylesheet.value(icon), glyph.codePoint) << icon.toStdString();
    };
    for (const SymbolTable::Entry& entry : SymbolTable::entries()) check(entry.symbol, entry.glyph);
    check(u"fallback", SymbolTable::fallback());
}

// The outline is the glyph as Qt's own font engine reads it (upright, on an em of 1, centred),
// not the ring drawn without the font: the two cover the same points of a fine grid.
TEST(SymbolTableTest, EverySymbolIsDrawnWithARealGlyphOfTheFont)
{
    const QRawFont raw(SymbolTable::fontFile(), 256);
    ASSERT_TRUE(raw.isValid()) << "icon font not loaded from " << SymbolTable::fontFile().toStdString();
    const auto qtOutline = [&](char32_t codePoint) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
        QPainterPath path = raw.pathForGlyph(glyphs.value(0));
        path.setFillRule(Qt::WindingFill);
        const QRectF bounds = path.boundingRect();
        QTransform transform;
        transform.scale(1.0 / 256, 1.0 / 256);
        transform.translate(-bounds.center().x(), -bounds.center().y());
        return transform.map(path);
    };

    QSet<QStringView> seen;
    for (const SymbolTable::Entry& entry : SymbolTable::entries()) {
        const std::string name = entry.symbol.toString().toStdString();
        EXPECT_FALSE(seen.contains(entry.symbol)) << name << " is listed twice";
        seen.insert(entry.symbol);
        EXPECT_EQ(SymbolTable::find(entry.symbol), entry.glyph) << name;
        ASSERT_TRUE(raw.supportsCharacter(entry.glyph.codePoint)) << name;
        const QPainterPath outline = SymbolIcon::outline(entry.symbol);
        const QPainterPath expected = qtOutline(entry.glyph.codePoint);
        const QRectF bounds = outline.boundingRect();
        EXPECT_LE(std::max(bounds.width(), bounds.height()), 1.0) << name << ": the outline is on an em of 1";
        int differing = 0;
        constexpr int kSteps = 40;
        for (int i = 0; i < kSteps; ++i) {
            for (int j = 0; j < kSteps; ++j) {
                const QPointF point(-0.5 + (i + 0.5) / kSteps, -0.5 + (j + 0.5) / kSteps);
                if (outline.contains(point) != expected.contains(point)) ++differing;
            }
        }
        // Only points on an edge may fall either way.
        EXPECT_LE(differing, kSteps * kSteps / 100) << name;
    }
}

TEST(SymbolTableTest, SymbolsTheIslandPicksByRuleAreKnown)
{
    // Names made by the volume, brightness, battery and weather rules rather than written once.
    for (const char16_t* symbol :
         {u"speaker.slash.fill", u"speaker.wave.1.fill", u"speaker.wave.2.fill", u"speaker.wave.3.fill", u"sun.min",
          u"sun.max", u"sun.max.fill", u"battery.0percent", u"battery.25percent", u"battery.50percent",
          u"battery.75percent", u"battery.100percent", u"battery.100percent.bolt", u"cloud.sun.fill", u"cloud.fog.fill",
          u"cloud.rain.fill", u"cloud.snow.fill", u"cloud.bolt.fill", u"cloud.fill"}) {
        EXPECT_TRUE(SymbolTable::find(symbol).has_value()) << QString::fromUtf16(symbol).toStdString();
    }
}

TEST(SymbolTableTest, AnUnknownNameDrawsTheFallbackCircle)
{
    EXPECT_FALSE(SymbolTable::find(u"no.such.symbol").has_value());
    EXPECT_EQ(SymbolTable::glyph(u"no.such.symbol"), SymbolTable::fallback());
    EXPECT_EQ(SymbolTable::glyph(u""), SymbolTable::fallback());
    EXPECT_FALSE(SymbolTable::find(u"Play.Fill").has_value()) << "names are exact";

    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SymbolIcon::paint(painter, u"no.such.symbol", QRectF(0, 0, 40, 40), 24, Qt::white);
    painter.end();
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0) << "a ring: empty in the middle";
    int inked = 0;
    for (int x = 0; x < 20; ++x) inked += qAlpha(image.pixel(x, 20)) > 128;
    EXPECT_GT(inked, 0) << "and drawn round it";
}

TEST(SymbolTableTest, ASymbolIsDrawnCentredAtTheSizeOfItsTextSize)
{
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SymbolIcon::paint(painter, u"play.fill", QRectF(10, 10, 40, 40), 20, Qt::red);
    painter.end();

    QRect inked;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 128) inked |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(inked.isNull());
    EXPECT_NEAR(inked.center().x(), 30, 1.5);
    EXPECT_NEAR(inked.center().y(), 30, 1.5);
    EXPECT_NEAR(inked.height(), 20 * SymbolIcon::kEmPerFontSize * 14 / 24, 3)
        << "the play glyph is 14 of 24 units high";
    EXPECT_EQ(QColor(image.pixel(inked.center())), QColor(Qt::red));
}

TEST(SymbolTableTest, ABoldSymbolIsHeavierInTheSamePlaceAndEvenlyTranslucent)
{
    struct Ink {
        int pixels = 0;
        QRectF box;
        int darkest = 255;  // the strongest alpha
    };
    const auto ink = [](QFont::Weight weight) {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        SymbolIcon::paint(painter, u"ellipsis", QRectF(0, 0, 40, 40), 24, QColor::fromRgbF(1, 1, 1, 0.4f), weight);
        painter.end();
        Ink result;
        result.darkest = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                if (alpha > 50) {
                    ++result.pixels;
                    result.box |= QRectF(x, y, 1, 1);
                }
                result.darkest = std::max(result.darkest, alpha);
            }
        }
        return result;
    };
    const Ink regular = ink(QFont::Normal), bold = ink(QFont::Bold);
    EXPECT_GT(bold.pixels, regular.pixels * 1.15);
    EXPECT_NEAR(bold.box.center().x(), regular.box.center().x(), 0.5);
    EXPECT_NEAR(bold.box.center().y(), regular.box.center().y(), 0.5);
    EXPECT_LE(bold.darkest, regular.darkest) << "the thickening is one shape with the glyph, not painted over it";
}

}  // namespace
