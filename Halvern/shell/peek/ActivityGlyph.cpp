#include "shell/peek/ActivityGlyph.h"

#include "shell/kit/IslandTheme.h"
#include "shell/kit/SoftBlur.h"
#include "shell/kit/SymbolIcon.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr double kShadowRadius = 8;
constexpr double kShadowOffsetY = 3;

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The tile's shape in `color`, blurred by the shadow radius and dropped a little.
void paintShadow(QPainter& painter, const QRectF& tile, double cornerRadius, const QColor& color)
{
    if (color.alpha() == 0) return;
    const int reach = softBlurReach(kShadowRadius);
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawImage(tile.topLeft() + QPointF(-reach, kShadowOffsetY - reach),
                      softShadow(tile.size(), cornerRadius, color, kShadowRadius, ratio));
}

}  // namespace

ActivityGlyph::ActivityGlyph(QString symbol, QList<QColor> colors, double size, QWidget* parent)
    : QWidget(parent)
    , symbol_(std::move(symbol))
    , colors_(std::move(colors))
    , size_(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

QColor ActivityGlyph::shadowColor(const QList<QColor>& colors)
{
    if (colors.isEmpty()) return Qt::transparent;
    QColor color = colors.last();
    color.setAlphaF(0.26f * color.alphaF());
    return color;
}

void ActivityGlyph::paint(QPainter& painter, const QRectF& tile, QStringView symbol, const QList<QColor>& colors)
{
    const double size = tile.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintShadow(painter, tile, cornerRadius(size), shadowColor(colors));
    if (!colors.isEmpty()) {
        QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
        const double last = std::max<qsizetype>(1, colors.size() - 1);
        for (qsizetype i = 0; i < colors.size(); ++i) gradient.setColorAt(double(i) / last, colors[i]);
        painter.fillPath(roundedRect(tile, cornerRadius(size)), gradient);
    }
    painter.restore();
    SymbolIcon::paint(painter, symbol, tile, symbolFontSize(size), IslandTheme::primary());
}

QSize ActivityGlyph::sizeHint() const
{
    const int side = qCeil(size_ + 2 * shadowMargin);
    return {side, side};
}

void ActivityGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(shadowMargin, shadowMargin, size_, size_), symbol_, colors_);
}
