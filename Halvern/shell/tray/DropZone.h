#pragma once

#include "core/FileDropController.h"
#include "foundation/SpringAnimator.h"
#include "shell/kit/SoftBlur.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

class QPainter;

// One of the three targets of the file-drop card, as the card lists them.
struct DropZoneSpec {
    FileDropController::Zone kind;
    QString title;
    QString symbol;
    QColor tint;
    int index;  // its place on the card, from 0: the zones pop in one after the other
};
// Send to device, Copy Link and Tray, in their order on the card.
std::array<DropZoneSpec, 3> dropZoneSpecs();

// Where a zone stands while files are dragged: `lit` while the drag is over it or it absorbs
// what was dropped on it; `receded` while another zone is lit.
struct DropZoneFlags {
    bool active = false;     // the drag is over this zone
    bool absorbing = false;  // files were just dropped on this zone
    bool lit = false;
    bool receded = false;
    friend bool operator==(const DropZoneFlags&, const DropZoneFlags&) = default;
};
DropZoneFlags dropZoneFlags(FileDropController::Zone kind, std::optional<FileDropController::Zone> active,
                            std::optional<FileDropController::Zone> absorbing);

// How a zone is drawn in each of those states.
struct DropZoneLook {
    QColor fill;
    QColor stroke;
    bool dashed = true;  // the resting zone's outline is dashed, a lit one's solid
    double scale = 1;
    double opacity = 1;
    QColor glow;  // transparent when there is none
    QColor symbolColour;
    QColor titleColour;
    friend bool operator==(const DropZoneLook&, const DropZoneLook&) = default;
};
DropZoneLook dropZoneLook(const DropZoneSpec& spec, const DropZoneFlags& flags);

// A zone of the file-drop card: its look follows the drag on springs, it pops in when the card
// comes, and its symbol bounces each time the drag comes onto it or leaves it. The card lays the
// zones out, steps them on its frames and paints them.
class DropZone {
public:
    static constexpr double height = 58;
    static constexpr double cornerRadius = 13;
    // How long after the zone before it each zone starts its entrance.
    static constexpr double entranceStagger = 0.06;

    explicit DropZone(DropZoneSpec spec);

    const DropZoneSpec& spec() const { return spec_; }
    const DropZoneFlags& flags() const { return flags_; }
    DropZoneLook look() const { return dropZoneLook(spec_, flags_); }
    // How many times the symbol has bounced.
    int bounces() const { return bounces_; }

    // The drag moved: the zone heads for its new look.
    void follow(std::optional<FileDropController::Zone> active, std::optional<FileDropController::Zone> absorbing,
                double speed);
    // The zone leaves the screen: it will pop in again from small and transparent.
    void hide();
    // Its turn in the card's entrance has come.
    void enter(double speed);
    bool isShown() const { return shown_; }

    // Advances the zone's springs; whether anything still moves.
    bool step(double seconds);
    bool isMoving() const;

    // Draws the zone with `frame` as its resting place, at `opacity` of its own opacity.
    void paint(QPainter& painter, const QRectF& frame, double opacity);

private:
    DropZoneSpec spec_;
    DropZoneFlags flags_;
    bool shown_ = false;
    SpringAnimator scale_{1};
    SpringAnimator opacity_{1};
    SpringAnimator glow_{0};
    SpringAnimator entrance_{0};
    SpringAnimator bounce_{1};
    int bounces_ = 0;
    StretchedShadow glowShadow_;  // drawn at the glow's strength
};
