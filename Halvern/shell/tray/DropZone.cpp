#include "shell/tray/DropZone.h"

#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SoftBlur.h"
#include "shell/kit/SymbolIcon.h"
#include "shell/kit/IslandText.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

using Zone = FileDropController::Zone;

namespace {

constexpr double kSymbolSize = 16;
constexpr double kTitleSize = 11;
constexpr double kContentSpacing = 6;
constexpr double kStrokeWidth = 1.5;
constexpr double kDash = 6;
constexpr double kGap = 5;
constexpr double kGlowRadius = 10;
constexpr double kEntranceScale = 0.85;
// The symbol's bounce: it jumps this much larger and springs back.
constexpr double kBounceScale = 1.22;
constexpr Spring kBounceSpring{0.32, 0.45};

QColor faded(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

}  // namespace

std::array<DropZoneSpec, 3> dropZoneSpecs()
{
    return {{
        {Zone::airDrop, islandText("Send to device"), QStringLiteral("dot.radiowaves.left.and.right"),
         IslandTheme::accentBlue(), 0},
        {Zone::link, islandText("Copy Link"), QStringLiteral("link"), IslandTheme::white(0.85), 1},
        {Zone::tray, islandText("Tray"), QStringLiteral("tray.and.arrow.down.fill"), IslandTheme::accent(), 2},
    }};
}

DropZoneFlags dropZoneFlags(Zone kind, std::optional<Zone> active, std::optional<Zone> absorbing)
{
    DropZoneFlags flags;
    flags.active = active == kind;
    flags.absorbing = absorbing == kind;
    flags.lit = flags.active || flags.absorbing;
    flags.receded = !flags.lit && (active.has_value() || absorbing.has_value());
    return flags;
}

DropZoneLook dropZoneLook(const DropZoneSpec& spec, const DropZoneFlags& flags)
{
    DropZoneLook look;
    if (flags.absorbing) {
        look.fill = faded(spec.tint, 0.32);
    } else if (flags.active) {
        look.fill = faded(spec.tint, 0.14);
    } else {
        look.fill = IslandTheme::white(0.04);
    }
    look.stroke = flags.lit ? faded(spec.tint, 0.9) : IslandTheme::white(0.25);
    look.dashed = !flags.lit;
    if (flags.absorbing) {
        look.scale = 1.16;
    } else if (flags.active) {
        look.scale = 1.08;
    } else if (flags.receded) {
        look.scale = 0.96;
    }
    look.opacity = flags.receded ? 0.55 : 1;
    look.glow = flags.lit ? faded(spec.tint, 0.35) : QColor(Qt::transparent);
    look.symbolColour = flags.lit ? spec.tint : IslandTheme::white(0.75);
    look.titleColour = IslandTheme::white(flags.lit ? 0.95 : 0.7);
    return look;
}

DropZone::DropZone(DropZoneSpec spec)
    : spec_(std::move(spec))
    , glowShadow_(cornerRadius, faded(spec_.tint, 0.35), kGlowRadius)
{
}

void DropZone::follow(std::optional<Zone> active, std::optional<Zone> absorbing, double speed)
{
    const DropZoneFlags flags = dropZoneFlags(spec_.kind, active, absorbing);
    if (flags == flags_) return;
    const DropZoneFlags before = flags_;
    flags_ = flags;
    // Files swallowed move on the short absorb; the drag's coming and going on the zone spring.
    const Spring spring = flags.absorbing != before.absorbing ? Springs::absorb : Springs::dropZone(speed);
    const DropZoneLook look = dropZoneLook(spec_, flags_);
    scale_.animateTo(look.scale, spring);
    opacity_.animateTo(look.opacity, spring);
    glow_.animateTo(flags_.lit ? 1 : 0, spring);
    if (flags.active != before.active) {
        ++bounces_;
        bounce_.jumpTo(kBounceScale);
        bounce_.animateTo(1, kBounceSpring);
    }
}

void DropZone::hide()
{
    shown_ = false;
    entrance_.jumpTo(0);
}

void DropZone::enter(double speed)
{
    shown_ = true;
    entrance_.animateTo(1, Springs::settle(speed));
}

bool DropZone::step(double seconds)
{
    for (SpringAnimator* animator : {&scale_, &opacity_, &glow_, &entrance_, &bounce_}) animator->step(seconds);
    return isMoving();
}

bool DropZone::isMoving() const
{
    return scale_.isMoving() || opacity_.isMoving() || glow_.isMoving() || entrance_.isMoving() || bounce_.isMoving();
}

void DropZone::paint(QPainter& painter, const QRectF& frame, double opacity)
{
    const double entrance = std::clamp(entrance_.value(), 0.0, 1.5);
    const double alpha = opacity * std::clamp(opacity_.value(), 0.0, 1.0) * std::min(entrance, 1.0);
    if (alpha <= 0) return;
    const DropZoneLook look = dropZoneLook(spec_, flags_);
    const double scale = scale_.value() * (kEntranceScale + (1 - kEntranceScale) * entrance);

    painter.save();
    painter.setOpacity(painter.opacity() * alpha);
    const QPointF centre = frame.center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    // The glow of a lit zone: its shape in the tint, blurred, under it.
    const double glow = std::clamp(glow_.value(), 0.0, 1.0);
    if (glow > 0.01) {
        painter.save();
        painter.setOpacity(painter.opacity() * glow);
        glowShadow_.paint(painter, frame);
        painter.restore();
    }

    // The plate and its inner outline.
    QPainterPath plate;
    plate.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.fillPath(plate, look.fill);
    const QRectF inner = frame.adjusted(kStrokeWidth / 2, kStrokeWidth / 2, -kStrokeWidth / 2, -kStrokeWidth / 2);
    QPen pen(look.stroke, kStrokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (look.dashed) pen.setDashPattern({kDash / kStrokeWidth, kGap / kStrokeWidth});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner, cornerRadius - kStrokeWidth / 2, cornerRadius - kStrokeWidth / 2);

    // The symbol over the title, centred together.
    const QFont titleFont = IslandLabel::font(kTitleSize, QFont::DemiBold);
    const QFontMetricsF title(titleFont);
    const double symbolSide = kSymbolSize * SymbolIcon::kEmPerFontSize;
    const double top = centre.y() - (symbolSide + kContentSpacing + title.height()) / 2;
    QRectF symbol(centre.x() - symbolSide / 2, top, symbolSide, symbolSide);
    const double bounce = bounce_.value();
    painter.save();
    painter.translate(symbol.center());
    painter.scale(bounce, bounce);
    painter.translate(-symbol.center());
    SymbolIcon::paint(painter, spec_.symbol, symbol, kSymbolSize, look.symbolColour, QFont::DemiBold);
    painter.restore();
    painter.setFont(titleFont);
    painter.setPen(look.titleColour);
    const QRectF line(frame.left() + 4, symbol.bottom() + kContentSpacing, frame.width() - 8, title.height());
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                     title.elidedText(spec_.title, Qt::ElideRight, line.width()));
    painter.restore();
}
