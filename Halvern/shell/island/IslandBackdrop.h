#pragma once

#include "shell/island/IslandSilhouette.h"

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// What the island's body is made of: solid black, or glass.
enum class IslandMaterial { graphite, glass };

// Everything the choice of material depends on.
struct MaterialConditions {
    bool experimentalGlass = false;  // the hidden switch in the settings file
    QString theme;                   // the island theme setting
    bool reduceTransparency = false;
    bool increasedContrast = false;
    double islandHeight = 0;  // the island's laid-out height, extra height included
    double notchHeight = 0;
    bool attached = false;
};

// Glass only when the hidden switch is on, the theme is "glass", the desktop asks neither for
// less transparency nor for more contrast, and the island is tall enough to show it: at least
// 52 below the notch when attached, 52 in all when floating. Graphite otherwise.
IslandMaterial surfaceMaterial(const MaterialConditions& conditions);

// Paints the island's body inside its outline. Graphite is a solid black fill. Glass is a
// soft drop shadow, a dark tint, a faint sheen with a light rim (nothing here can blur what
// lies behind the window, so the glass is a translucent dark pane) and, under a notch, a
// black band that fades out below it. `glass` from 0 to 1 cross-fades graphite into glass.
class IslandBackdrop {
public:
    void paint(QPainter& painter, const QRectF& island, const IslandSilhouette& silhouette, double glass,
               double capHeight);

    // The rectangle the body paints into for an island at `island`: the island itself, and
    // its shadow while any glass shows.
    static QRectF paintedRect(const QRectF& island, double glass);
    // Where a graphite body drawn at `from` and one drawn at `to` may differ: both islands,
    // grown by `edgeRoom` for the antialiased edge and a line along it, but for the flat middle
    // that both cover alike. Glass changes all it paints.
    static QRegion solidChange(const QRectF& from, const IslandSilhouette& fromOutline, const QRectF& to,
                               const IslandSilhouette& toOutline, int edgeRoom);

private:
    const QImage& shadow(QSizeF size, const IslandSilhouette& silhouette, qreal devicePixelRatio);

    struct ShadowKey {
        QSizeF size;
        IslandSilhouette silhouette;
        qreal devicePixelRatio = 1;
        friend bool operator==(const ShadowKey&, const ShadowKey&) = default;
    };
    ShadowKey shadowKey_;
    QImage shadow_;
};
