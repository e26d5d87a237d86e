#pragma once

#include "foundation/SpringAnimator.h"
#include "shell/kit/FrameTicker.h"
#include "shell/island/IslandSilhouette.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>

class AppModel;
class Scheduler;

// The island's drawn geometry: its size, its shift between unequal flanks and the radii of
// its outline, following AppModel on springs. A presentation change moves with the model's
// presentation animation; a new compact accessory, new measured flanks or a new extra height
// with the settling spring; new notch measurements jump. Frames tick only while something
// moves.
class IslandMotion final : public QObject {
    Q_OBJECT
public:
    struct Geometry {
        QSizeF size;
        double shift = 0;  // right of the centre, to keep the notch between unequal flanks
        double topShoulder = 0;
        double bottomRadius = 0;

        friend bool operator==(const Geometry&, const Geometry&) = default;
    };

    IslandMotion(AppModel& model, Scheduler& scheduler, QObject* parent = nullptr);

    // Where the island is drawn now, and where it is heading (the model's island). While it
    // moves it is drawn afresh only by steps that show (a sixteenth of a pixel in some measure),
    // and at rest exactly at its target.
    Geometry current() const { return shown_; }
    Geometry target() const { return target_; }
    bool isAttached() const { return attached_; }
    // Whether the island hangs from a bar of the desktop (no gap above it) rather than floating
    // below the screen's bare top. Moves it at once.
    void setBelowBar(bool belowBar);
    bool isBelowBar() const { return belowBar_; }
    bool isMoving() const { return ticker_.isTicking(); }
    // Whether it is drawn where it is heading: false from a new target until the frame it lands
    // (in which it still moves).
    bool hasArrived() const { return shown_ == target_; }

    IslandSilhouette silhouette() const;
    // The island's rectangle in a container hanging from the top of the screen (the panel),
    // where it is drawn now, and where the model puts it.
    QRectF currentRect(const QRectF& container) const;
    QRectF targetRect(const QRectF& container) const;

signals:
    // Every animation frame and every jump.
    void frameChanged();
    // The model's island changed size, place or shape.
    void targetChanged();

private:
    enum class Change { animate, settle, jump };
    void follow(Change change);
    Geometry modelGeometry() const;
    QRectF rectIn(const QRectF& container, const Geometry& geometry) const;
    bool step(double seconds);
    Geometry springs() const;  // where the springs are now

    AppModel& model_;
    Geometry target_;
    bool attached_ = false;
    bool belowBar_ = false;
    SpringAnimator width_, height_, shift_, topShoulder_, bottomRadius_;
    Geometry shown_;
    FrameTicker ticker_;
};
