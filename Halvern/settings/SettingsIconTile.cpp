#include "settings/SettingsIconTile.h"

#include "shell/kit/DriveMark.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

SettingsIconTile::SettingsIconTile(QString symbol, QColor color, double size, QWidget* parent)
    : QWidget(parent)
    , symbol_(std::move(symbol))
    , color_(std::move(color))
    , size_(size)
{
    // The shadow reaches a point beyond the tile.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SettingsIconTile::setTile(const QString& symbol, const QColor& color)
{
    if (symbol == symbol_ && color == color_) return;
    symbol_ = symbol;
    color_ = color;
    update();
}

QSize SettingsIconTile::sizeHint() const
{
    const int edge = int(std::ceil(size_));
    return {edge, edge + 1};
}

void SettingsIconTile::paint(QPainter& painter, const QPointF& origin, const QString& symbol, const QColor& color,
                             double size)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(origin, QSizeF(size, size));
    const double radius = size * 0.28;
    QPainterPath shape;
    shape.addRoundedRect(tile, radius, radius);

    // The background's shadow: black at 0.22, a point soft, half a point down.
    painter.setPen(Qt::NoPen);
    painter.fillPath(shape.translated(0, 0.5), IslandTheme::black(0.11));
    painter.fillPath(shape.translated(0, 1.0), IslandTheme::black(0.11));

    painter.fillPath(shape, color);
    QLinearGradient gloss(tile.topLeft(), QPointF(tile.left(), tile.center().y()));
    gloss.setColorAt(0, IslandTheme::white(0.2));
    gloss.setColorAt(1, IslandTheme::white(0));
    painter.fillPath(shape, gloss);
    QPainterPath border;
    const QRectF inner = tile.adjusted(0.25, 0.25, -0.25, -0.25);
    border.addRoundedRect(inner, radius - 0.25, radius - 0.25);
    painter.strokePath(border, QPen(IslandTheme::white(0.15), 0.5));

    if (symbol == QLatin1String(kDriveSymbol)) {
        const double side = size * kDriveMarkShare;
        const QSizeF box = DriveMark::box(side);
        DriveMark::paint(painter, QRectF(tile.center() - QPointF(box.width() / 2, box.height() / 2), box));
    } else {
        const double fontSize = size * 0.5;
        const QRectF frame = tile;
        SymbolIcon::paint(painter, symbol, frame.translated(0, 0.5), fontSize, IslandTheme::black(0.18),
                          QFont::DemiBold);
        SymbolIcon::paint(painter, symbol, frame, fontSize, Qt::white, QFont::DemiBold);
    }
    painter.restore();
}

void SettingsIconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), symbol_, color_, size_);
}
