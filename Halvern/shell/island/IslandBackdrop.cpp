#include "shell/island/IslandBackdrop.h"

#include "shell/kit/IslandTheme.h"
#include "shell/kit/SoftBlur.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Glass needs this much island below the notch (attached) or in all (floating).
constexpr double kMinGlassDepth = 52;

constexpr double kShadowOpacity = 0.36;
constexpr double kShadowRadius = 14;
constexpr double kShadowDrop = 10;
constexpr double kTintOpacity = 0.35;
constexpr double kSheenTopOpacity = 0.10;
constexpr double kSheenBottomOpacity = 0.03;
constexpr double kRimOpacity = 0.14;
// The black band under a notch fades out over this distance below it.
constexpr double kBandFade = 22;

}  // namespace

IslandMaterial surfaceMaterial(const MaterialConditions& c)
{
    const double requiredHeight = c.attached ? c.notchHeight + kMinGlassDepth : kMinGlassDepth;
    const bool glass = c.experimentalGlass && c.theme == QLatin1String("glass") && !c.reduceTransparency &&
                       !c.increasedContrast && c.islandHeight >= requiredHeight;
    return glass ? IslandMaterial::glass : IslandMaterial::graphite;
}

QRectF IslandBackdrop::paintedRect(const QRectF& island, double glass)
{
    if (glass <= 0) return island;
    const double reach = softBlurReach(kShadowRadius);
    return island.united(island.adjusted(-reach, -reach + kShadowDrop, reach, reach + kShadowDrop));
}

QRegion IslandBackdrop::solidChange(const QRectF& from, const IslandSilhouette& fromOutline, const QRectF& to,
                                    const IslandSilhouette& toOutline, int edgeRoom)
{
    const auto reach = [edgeRoom](const QRectF& island) {
        return QRegion(island.toAlignedRect().adjusted(-edgeRoom, -edgeRoom, edgeRoom, edgeRoom));
    };
    return (reach(from) | reach(to)) - (fromOutline.interior(from, edgeRoom) & toOutline.interior(to, edgeRoom));
}

const QImage& IslandBackdrop::shadow(QSizeF size, const IslandSilhouette& silhouette, qreal devicePixelRatio)
{
    const ShadowKey key{size, silhouette, devicePixelRatio};
    if (key == shadowKey_ && !shadow_.isNull()) return shadow_;

    const int reach = softBlurReach(kShadowRadius);
    const QSizeF padded = size + QSizeF(2 * reach, 2 * reach);
    QImage image((padded * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(silhouette.path(QRectF(QPointF(reach, reach), size)), IslandTheme::black(kShadowOpacity));
    }
    shadow_ = softBlurred(image, kShadowRadius);
    shadowKey_ = key;
    return shadow_;
}

void IslandBackdrop::paint(QPainter& painter, const QRectF& island, const IslandSilhouette& silhouette, double glass,
                           double capHeight)
{
    const QPainterPath outline = silhouette.path(island);
    if (outline.isEmpty()) return;
    glass = std::clamp(glass, 0.0, 1.0);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (glass > 0) {
        painter.setOpacity(glass);
        const int reach = softBlurReach(kShadowRadius);
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
        painter.drawImage(island.topLeft() + QPointF(-reach, -reach + kShadowDrop),
                          shadow(island.size(), silhouette, ratio));

        painter.fillPath(outline, IslandTheme::black(kTintOpacity));

        QLinearGradient sheen(island.topLeft(), island.bottomLeft());
        sheen.setColorAt(0, IslandTheme::white(kSheenTopOpacity));
        sheen.setColorAt(1, IslandTheme::white(kSheenBottomOpacity));
        painter.fillPath(outline, sheen);

        painter.save();
        painter.setClipPath(outline, Qt::IntersectClip);
        painter.strokePath(outline, QPen(IslandTheme::white(kRimOpacity), 2));
        if (capHeight > 0) {
            const double bandHeight = capHeight + kBandFade;
            QLinearGradient band(island.topLeft(), island.topLeft() + QPointF(0, bandHeight));
            band.setColorAt(0, IslandTheme::body());
            band.setColorAt(capHeight / bandHeight, IslandTheme::body());
            band.setColorAt(1, IslandTheme::black(0));
            painter.fillRect(QRectF(island.left(), island.top(), island.width(), bandHeight), band);
        }
        painter.restore();
    }
    if (glass < 1) {
        painter.setOpacity(1 - glass);
        painter.fillPath(outline, IslandTheme::body());
    }
    painter.restore();
}
