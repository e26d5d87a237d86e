#pragma once

#include "core/FileDropController.h"

#include <QObject>
#include <QList>
#include <QPointF>
#include <QUrl>

#include <optional>

class AppModel;
class IslandRootView;
class QDropEvent;
class QMimeData;

// Files dragged onto the island from other programs. A drag that carries files and reaches
// the island's outline opens the file-drop card with a preview of what is dragged; the zone
// under the pointer lights up as it moves; leaving lets the card go after its short delay; a
// drop hands the files, and the zone they fell on, to the model. Only existing local files and
// folders are taken: anything else in a drop is left out.
class IslandDropDelegate final : public QObject {
    Q_OBJECT
public:
    // Watches `view`'s drag events; the view accepts drops from here on.
    IslandDropDelegate(AppModel& model, IslandRootView& view);

    // Files let go at `position` (view coordinates) that never came to the view as a drag (the
    // island grew under a drag held still elsewhere): taken as a drop there when they fall inside
    // the outline.
    void takeDrop(QPointF position, const QList<QUrl>& files);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The drag moved: entering or leaving the outline, or moving over the zones.
    void follow(const QDropEvent& event);
    void enter();
    void leave();
    void drop(const QDropEvent& event);
    // Where the drag is, in view coordinates as the view lies now. Qt gives a position in the
    // window's coordinates of the moment the drag's source sent it, and repeats it (after an
    // enter, at the drop) however far the panel has moved or grown since, as it does when the
    // card opens: a repeated position keeps its place on the screen.
    QPointF place(const QDropEvent& event);
    // The dragged items, read from the drag once, when it enters the view: each read asks the
    // dragging program for the whole list again, thousands of names for a large drag.
    const QList<QUrl>& draggedURLs(const QMimeData* mime);
    QPointF inIsland(QPointF position) const;
    // The zone under a point of the view.
    std::optional<FileDropController::Zone> zoneAt(QPointF position) const;

    AppModel& model_;
    IslandRootView& view_;
    bool inside_ = false;                 // the drag is over the island
    std::optional<QList<QUrl>> dragged_;  // read once per drag over the view
    struct Seen {
        QPointF position;  // as Qt gave it
        QPointF global;    // where that was on the screen
    };
    std::optional<Seen> seen_;  // the drag's last position over the view
};
