#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QUrl>

#include <memory>

// Presses and file drags anywhere on the desktop, watched without taking them from the
// windows they go to. The island closes when the user clicks elsewhere, and opens its
// file-drop card while files are dragged towards it, before the pointer arrives. Nothing
// follows the pointer at rest: positions are reported only while a drag of files runs, and
// only as it comes into the area it is watched in, moves there and leaves it.
//
// Positions are global, in logical pixels (y down), as QScreen geometries are.
class PointerMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PointerMonitor() override = default;

    // Begins watching: nothing is seen before, and the watch costs nothing until then. Once is
    // enough; later calls do nothing.
    virtual void start() {}
    // Whether presses anywhere on the desktop are seen; whether drags of files from other
    // programs are seen.
    virtual bool seesPresses() const = 0;
    virtual bool seesFileDrags() const = 0;

    // Where drags of files from other programs are watched: `zone`, the area the island opens
    // for them in, less `island`, where the island's own window takes them. While such a drag
    // runs, the watch takes it from the windows beneath, so that its moves are known however the
    // pointer moves (a mouse, a warp, a script), and refuses its drop; but a drag let go where
    // the island has grown since it last moved (the card opening under it) is dropped on the
    // island (filesDropped). An empty zone: nowhere.
    virtual void setFileDragArea(const QRect& zone, const QRegion& island) = 0;

    // The X11 monitor in an X11 session (its own connection to the display, made when it
    // starts), else one that sees nothing; what is off is logged once.
    static std::unique_ptr<PointerMonitor> create();

signals:
    // A mouse button (not the wheel) went down somewhere, our own windows included, with the
    // pointer at `position`. `time` is the window system's time of the press in milliseconds,
    // the same clock as QInputEvent::timestamp(), so that a press one of our own windows also
    // received can be recognised.
    void pressed(QPointF position, quint32 time);
    // A drag that carries files, started since the last press, moved into, within or out of the
    // watched area (or was found to carry files while there): the pointer is here.
    void fileDragMoved(QPointF position);
    // The button of a drag reported by fileDragMoved went up, dropped or not.
    void fileDragReleased();
    // A drag of `files` was let go at `position` where the island grew under it (see
    // setFileDragArea); the files are the island's to take. Comes after fileDragReleased.
    void filesDropped(QPointF position, QList<QUrl> files);
};

// Sees nothing: not an X11 session, or the display lacks what the watch needs.
class UnavailablePointerMonitor final : public PointerMonitor {
public:
    using PointerMonitor::PointerMonitor;
    bool seesPresses() const override { return false; }
    bool seesFileDrags() const override { return false; }
    void setFileDragArea(const QRect&, const QRegion&) override {}
};
