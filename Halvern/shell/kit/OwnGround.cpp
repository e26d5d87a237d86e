#include "shell/kit/OwnGround.h"

#include "shell/kit/IslandTheme.h"

#include <QPainter>
#include <QRegion>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char kSolidBody[] = "lumevaSolidBody";
constexpr char kGlass[] = "lumevaGlass";

}  // namespace

void OwnGround::markSolidBody(QWidget& area) { area.setProperty(kSolidBody, true); }

void OwnGround::markGlass(QWidget& area, bool glass) { area.setProperty(kGlass, glass); }

bool OwnGround::liesOnSolidBody(const QWidget& widget)
{
    bool onBody = false;
    bool inside = true;
    for (const QWidget* area = widget.parentWidget(); area && inside; area = area->parentWidget()) {
        if (area->property(kGlass).toBool()) return false;
        onBody = onBody || area->property(kSolidBody).toBool();
        const QRegion mask = area->mask();
        if (!mask.isEmpty()) {
            const QRect here(widget.mapTo(area, QPoint()), widget.size());
            inside = (QRegion(here) - mask).isEmpty();
        }
        if (area->isWindow()) break;
    }
    return onBody && inside;
}

bool OwnGround::follow(QWidget& widget)
{
    const bool opaque = liesOnSolidBody(widget);
    if (widget.testAttribute(Qt::WA_OpaquePaintEvent) != opaque) widget.setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    return opaque;
}

void OwnGround::paint(const QWidget& widget, QPainter& painter)
{
    if (widget.testAttribute(Qt::WA_OpaquePaintEvent)) painter.fillRect(widget.rect(), IslandTheme::body());
}
