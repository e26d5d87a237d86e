#pragma once

#include "foundation/SpringAnimator.h"
#include "shell/kit/FrameTicker.h"
#include "shell/island/IslandBackdrop.h"

#include <QRectF>
#include <QWidget>

class AppModel;
class IslandMotion;
class Scheduler;

// The island's body as the panel shows it: the backdrop in its material, inside the outline
// the island has at this moment, with the contrast outline on top when that setting is on.
// It fills the panel and repaints only the part the island moves through, only while it
// moves: in graphite only along the edges, as the flat middle stays as it was. The island's
// content goes on top of it.
class IslandSurfaceView final : public QWidget {
    Q_OBJECT
public:
    IslandSurfaceView(AppModel& model, IslandMotion& motion, Scheduler& scheduler, QWidget* parent = nullptr);

    // The material the island should have now, and how far the body shows glass (0 to 1,
    // moving towards the material with the presentation animation).
    IslandMaterial material() const { return material_; }
    double glassAmount() const { return glass_.value(); }

    // Whether the body is solid all over now: graphite, no glass showing.
    bool isSolid() const { return glass_.value() <= 0; }

    // Where the island is drawn, in this view's coordinates.
    QRectF islandRect() const;
    // What it paints now: the island and, in glass, its soft shadow.
    QRect paintedRect() const;

signals:
    // How much of the body shows glass changed.
    void glassChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void chooseMaterial();
    void refresh();

    AppModel& model_;
    IslandMotion& motion_;
    bool experimentalGlass_;
    IslandMaterial material_ = IslandMaterial::graphite;
    SpringAnimator glass_;
    FrameTicker glassTicker_;
    IslandBackdrop backdrop_;
    // The island as last drawn: where, in which outline, with how much glass.
    struct Shown {
        QRectF island;
        IslandSilhouette outline;
        double glass = 0;
        QRect painted() const;  // what it covers
    };
    Shown shown() const;
    Shown shown_;
};
