#pragma once

#include "tray/TrayItem.h"

#include <QDrag>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;
class TrayThumbnails;

// What dragging several tray items out carries, and how it looks: the pure parts.
namespace TrayDrag {

// A press turns into a drag once the pointer is more than this far from where it went down.
inline constexpr double threshold = 4;
bool movedFarEnough(QPointF pressedAt, QPointF now);

// What a drag of `items` (in drag order) carries: the file of every item that has one, in
// order; without any file, the items' texts joined by a blank line. Empty: nothing to drag.
struct Payload {
    QList<QUrl> files;
    QString text;

    bool isEmpty() const { return files.isEmpty() && text.isEmpty(); }
    // The data to put on the drag: the file URLs as a URI list, else the text.
    std::unique_ptr<QMimeData> mimeData() const;
};
Payload payload(const QList<TrayItem>& items);

// The drag image's parts (logical pixels): a preview card per file, each `stackStep` further
// right and down, the last one smaller and badged with the number of files when there are two
// or more.
inline constexpr QSize previewCardSize{84, 72};
inline constexpr QSize badgedCardSize{64, 64};
inline constexpr QPoint stackStep{12, 8};
inline constexpr double previewCornerRadius = 10;
inline constexpr int fileIconSide = 40;
inline constexpr QPoint fileIconOrigin{22, 16};
inline constexpr int textImageSide = 64;
inline constexpr double badgeFontSize = 13;
// Where the i-th of `count` files' picture lies in the drag image.
QRect stackFrame(int index, int count);
// The diameter of the count badge for a label this wide: 10 wider than the label, at least 20.
double badgeDiameter(double labelWidth);
// The badge's circle in a badged card: in the top-right corner, 1 from both edges.
QRectF badgeRect(const QString& label);

// A file item's preview card: its cached thumbnail filling the rounded card, else an empty
// card with the file's icon; with a thin light edge.
QImage previewCard(const TrayItem& item, const TrayThumbnails& thumbnails, qreal pixelRatio = 1);
// `card` squeezed into the badged size with the count in a red circle.
QImage badged(const QImage& card, int count, qreal pixelRatio = 1);
// The whole picture of a drag of `items`: the fanned files, or the copy symbol for texts; a
// null image when there is nothing to drag.
QImage dragImage(const QList<TrayItem>& items, const TrayThumbnails& thumbnails, qreal pixelRatio = 1);

}  // namespace TrayDrag

// Laid over each selected card while several cards are selected: a press and release without
// moving more than `TrayDrag::threshold` is a click (with whether Ctrl was held at release);
// moving further drags every selected item out at once as a copy. A right press passes to the
// card below, whose menu opens as usual. Made a child of the card it covers, the card still sees
// the pointer come and go.
class TrayMultiDragSource final : public QWidget {
    Q_OBJECT
public:
    using Items = std::function<QList<TrayItem>()>;
    using Click = std::function<void(bool ctrlHeld)>;
    using DragDone = std::function<void()>;

    TrayMultiDragSource(TrayThumbnails& thumbnails, Items items, Click onClick, DragDone onDragDone,
                        QWidget* parent = nullptr);

    // The owner's latest closures.
    void setItems(Items items) { items_ = std::move(items); }
    void setOnClick(Click onClick) { onClick_ = std::move(onClick); }
    void setOnDragDone(DragDone onDragDone) { onDragDone_ = std::move(onDragDone); }

    bool isPressed() const { return pressedAt_.has_value(); }

    // Drags the current items out (as the mouse does once it moved far enough). Returns the
    // action the drop took, Qt::IgnoreAction when nothing was dragged. After a copy, a tick and
    // `onDragDone` follow on a later turn.
    Qt::DropAction startDrag();
    // What runs the drag: QDrag::exec unless set (tests take the data instead).
    using DragRunner = std::function<Qt::DropAction(std::unique_ptr<QMimeData>, const QImage&, const QPoint& hotSpot)>;
    void setDragRunner(DragRunner runner) { runDrag_ = std::move(runner); }

signals:
    // A drag begins: the pointer now carries the items (`drag` is the drag under way; none when
    // a runner stands in). Then it ended with this action.
    void dragStarted(QDrag* drag);
    void dragFinished(Qt::DropAction action);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void reportDragEnd(Qt::DropAction action);

    TrayThumbnails& thumbnails_;
    Items items_;
    Click onClick_;
    DragDone onDragDone_;
    DragRunner runDrag_;
    std::optional<QPointF> pressedAt_;
};
