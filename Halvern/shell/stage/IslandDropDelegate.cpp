#include "shell/stage/IslandDropDelegate.h"

#include "core/AppModel.h"
#include "platform/UriList.h"
#include "shell/stage/IslandRootView.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

IslandDropDelegate::IslandDropDelegate(AppModel& model, IslandRootView& view)
    : QObject(&view)
    , model_(model)
    , view_(view)
{
    view_.setAcceptDrops(true);
    view_.installEventFilter(this);
}

const QList<QUrl>& IslandDropDelegate::draggedURLs(const QMimeData* mime)
{
    if (!dragged_) dragged_ = mime && mime->hasUrls() ? mime->urls() : QList<QUrl>();
    return *dragged_;
}

bool IslandDropDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &view_) return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // A new drag reaching the view: its list is read afresh, its place taken anew.
        if (event->type() == QEvent::DragEnter) {
            dragged_.reset();
            seen_.reset();
        }
        if (!UriList::carriesFiles(draggedURLs(drag->mimeData()))) {
            drag->ignore();
            return true;
        }
        follow(*drag);
        // Accepted over the whole panel area that takes the pointer, so that moves keep
        // coming; only a drop inside the outline is taken.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::DragLeave:
        dragged_.reset();
        seen_.reset();
        if (inside_) leave();
        return true;
    case QEvent::Drop: {
        auto* dropped = static_cast<QDropEvent*>(event);
        if (!inside_ || !view_.isInsideIsland(place(*dropped))) {
            dragged_.reset();
            seen_.reset();
            if (inside_) leave();
            dropped->ignore();
            return true;
        }
        drop(*dropped);
        dragged_.reset();
        seen_.reset();
        dropped->setDropAction(Qt::CopyAction);
        dropped->accept();
        return true;
    }
    default: return false;
    }
}

QPointF IslandDropDelegate::place(const QDropEvent& event)
{
    if (!seen_ || seen_->position != event.position())
        seen_ = Seen{event.position(), view_.mapToGlobal(event.position())};
    return view_.mapFromGlobal(seen_->global);
}

void IslandDropDelegate::follow(const QDropEvent& event)
{
    const QPointF position = place(event);
    const bool inside = view_.isInsideIsland(position);
    if (inside && !inside_) enter();
    if (!inside && inside_) leave();
    if (inside) model_.drops().setActiveZone(zoneAt(position));
}

void IslandDropDelegate::enter()
{
    inside_ = true;
    model_.drops().beginDrag();
    // The preview is filled once per entry (the card checks each file); moving further reads
    // nothing again.
    model_.drops().previewDrag(dragged_.value_or(QList<QUrl>()));
}

void IslandDropDelegate::leave()
{
    inside_ = false;
    model_.drops().setActiveZone(std::nullopt);
    model_.drops().endDrag();
}

void IslandDropDelegate::drop(const QDropEvent& event)
{
    inside_ = false;
    // Dropping cancels a close the drag may have asked for on its way; files that turn out
    // not to exist count as the drag leaving.
    model_.drops().completeDrop(draggedURLs(event.mimeData()), zoneAt(place(event)));
}

void IslandDropDelegate::takeDrop(QPointF position, const QList<QUrl>& files)
{
    if (!view_.isInsideIsland(position)) return;
    model_.drops().completeDrop(files, zoneAt(position));
}

QPointF IslandDropDelegate::inIsland(QPointF position) const { return position - view_.islandRect().topLeft(); }

std::optional<FileDropController::Zone> IslandDropDelegate::zoneAt(QPointF position) const
{
    return model_.drops().zoneAt(inIsland(position));
}
