#include "shell/island/IslandDropDelegate.h"

#include "core/AppModel.h"
#include "shell/island/IslandRootView.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>

IslandDropDelegate::IslandDropDelegate(AppModel& model, IslandRootView& view)
    : QObject(&view)
    , model_(model)
    , view_(view)
{
    view_.setAcceptDrops(true);
    view_.installEventFilter(this);
}

bool IslandDropDelegate::carriesFiles(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls()) return false;
    const QList<QUrl> urls = mime->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

bool IslandDropDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &view_) return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!carriesFiles(drag->mimeData())) {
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
        if (inside_) leave();
        return true;
    case QEvent::Drop: {
        auto* dropped = static_cast<QDropEvent*>(event);
        if (!inside_ || !view_.isInsideIsland(dropped->position())) {
            if (inside_) leave();
            dropped->ignore();
            return true;
        }
        drop(*dropped);
        dropped->setDropAction(Qt::CopyAction);
        dropped->accept();
        return true;
    }
    default: return false;
    }
}

void IslandDropDelegate::follow(const QDropEvent& event)
{
    const bool inside = view_.isInsideIsland(event.position());
    if (inside && !inside_) enter(event.mimeData());
    if (!inside && inside_) leave();
    if (inside) model_.drops().setActiveZone(zoneAt(event.position()));
}

void IslandDropDelegate::enter(const QMimeData* mime)
{
    inside_ = true;
    model_.drops().beginDrag();
    // The preview is filled once per entry; moving further reads nothing again.
    const QList<QUrl> files = FileDropController::existingLocalFiles(mime->urls());
    if (files != model_.drops().draggingPreviewURLs()) model_.drops().setDraggingPreviewURLs(files);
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
    model_.drops().completeDrop(event.mimeData()->urls(), zoneAt(event.position()));
}

QPointF IslandDropDelegate::inIsland(QPointF position) const { return position - view_.islandRect().topLeft(); }

std::optional<FileDropController::Zone> IslandDropDelegate::zoneAt(QPointF position) const
{
    return model_.drops().zoneAt(inIsland(position));
}
