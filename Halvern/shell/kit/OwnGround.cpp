#include "shell/kit/OwnGround.h"

#include "shell/kit/IslandTheme.h"

#include <QHash>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <array>
#include <cstddef>

namespace {

enum Mark : quint8 { solidBody = 1, glass = 2 };

// The marks of the areas, by area. Read by every frame of an animation that follows its
// ground, so a lookup is one hash probe rather than a property found by name.
QHash<const QObject*, quint8>& marks()
{
    // Never destroyed: an area may outlive the statics at exit.
    static auto* all = new QHash<const QObject*, quint8>;
    return *all;
}

void setMark(QWidget& area, Mark mark, bool on)
{
    QHash<const QObject*, quint8>& all = marks();
    auto found = all.find(&area);
    if (found == all.end()) {
        if (!on) return;
        found = all.insert(&area, 0);
        const QObject* key = &area;
        QObject::connect(&area, &QObject::destroyed, [key] { marks().remove(key); });
    }
    *found = on ? (*found | mark) : (*found & ~mark);
}

quint8 marksOf(const QWidget* area) { return marks().value(area, 0); }

// Whether `here` lies wholly inside `mask`. An animation asks each frame while the outline
// around it stays as it is, so the last few answers are kept: a mask shared with the one asked
// about before compares equal at once.
bool liesInside(const QRect& here, const QRegion& mask)
{
    struct Answer {
        QRegion mask;
        QRect here;
        bool inside = false;
    };
    static std::array<Answer, 4> answers;
    static std::size_t next = 0;
    for (const Answer& answer : answers) {
        if (answer.here == here && answer.mask == mask) return answer.inside;
    }
    const bool inside = (QRegion(here) - mask).isEmpty();
    answers[next++ % answers.size()] = {mask, here, inside};
    return inside;
}

}  // namespace

void OwnGround::markSolidBody(QWidget& area) { setMark(area, solidBody, true); }

void OwnGround::markGlass(QWidget& area, bool glass) { setMark(area, Mark::glass, glass); }

bool OwnGround::liesOnSolidBody(const QWidget& widget) { return liesOnBody(widget, Outline::holdsIt); }

bool OwnGround::liesOnBody(const QWidget& widget, Outline outline)
{
    bool onBody = false;
    bool inside = true;
    for (const QWidget* area = widget.parentWidget(); area && inside; area = area->parentWidget()) {
        const quint8 mark = marksOf(area);
        if (mark & glass) return false;
        onBody = onBody || (mark & solidBody);
        const QRegion mask = outline == Outline::holdsIt ? area->mask() : QRegion();
        if (!mask.isEmpty()) {
            inside = liesInside(QRect(widget.mapTo(area, QPoint()), widget.size()), mask);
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
