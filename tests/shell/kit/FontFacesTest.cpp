#include "shell/kit/FontFaces.h"
#include "shell/kit/IslandLabel.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Scene {
    QFont font;
    QString text;
    QRectF box;
    double scale = 1;
};

QImage canvas(const Scene& scene, const std::function<void(QPainter&)>& draw)
{
    QImage image(QSize(160, 48) * scene.scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scene.scale, scene.scale);
    painter.setFont(scene.font);
    painter.setPen(QColor(255, 255, 255, 204));
    draw(painter);
    return image;
}

// What the digits looked like when every character was set as text of its own.
QImage setAsText(const Scene& scene)
{
    return canvas(scene, [&](QPainter& painter) {
        const QFontMetricsF metrics(scene.font);
        const double baseline = scene.box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
        const auto cells = IslandLabel::fixedDigitCells(scene.font, scene.text);
        for (qsizetype i = 0; i < scene.text.size(); ++i) {
            const auto [left, room] = cells[std::size_t(i)];
            const double advance = metrics.horizontalAdvance(scene.text[i]);
            painter.drawText(QPointF(scene.box.left() + left + (room - advance) / 2, baseline), QString(scene.text[i]));
        }
    });
}

QImage setInCells(const Scene& scene)
{
    return canvas(scene, [&](QPainter& painter) {
        IslandLabel::drawFixedDigits(painter, scene.box, Qt::AlignLeft | Qt::AlignVCenter, scene.text);
    });
}

}  // namespace

// Digits drawn from the glyphs kept per face show the very pixels the same characters set as
// text do: at fractional places, scaled, in a fallback face and in a face sized in points; and
// again once the faces have been let go.
TEST(FontFaces, KeptGlyphsDrawTheSamePixelsAsText)
{
    QFont points(QStringLiteral("Inter"));
    points.setPointSizeF(10.5);
    const Scene scenes[] = {
        {IslandLabel::font(12, QFont::DemiBold), QStringLiteral("9:58"), QRectF(3, 0, 120, 20)},
        {IslandLabel::font(13, QFont::Bold), QStringLiteral("100%"), QRectF(7.3, 4.6, 120, 17)},
        {IslandLabel::font(11, QFont::Medium), QStringLiteral("-12:07"), QRectF(0.5, 2.25, 120, 16), 2},
        {IslandLabel::font(12, QFont::DemiBold), QStringLiteral("3→4 時"), QRectF(2, 1, 140, 20), 1.5},
        {points, QStringLiteral("40:08"), QRectF(1.5, 0, 120, 20)},
    };
    for (const Scene& scene : scenes) {
        const QImage expected = setAsText(scene);
        EXPECT_EQ(setInCells(scene), expected) << scene.text.toStdString() << " at " << scene.scale;
        FontFaces::letGo();
        EXPECT_EQ(setInCells(scene), expected) << scene.text.toStdString() << ", the faces let go";
    }
}
