#pragma once

#include "platform/PointerMonitor.h"

// A desktop whose presses and drags the test plays.
class FakePointerMonitor final : public PointerMonitor {
public:
    using PointerMonitor::PointerMonitor;
    bool presses = true;  // false: a Wayland session, where presses elsewhere are not seen
    bool seesPresses() const override { return presses; }
    bool seesFileDrags() const override { return true; }
    // Where the island last asked for drags of files to be watched: its zone less the island.
    QRegion fileDragArea;
    void setFileDragArea(const QRect& zone, const QRegion& island) override { fileDragArea = QRegion(zone) - island; }

    void press(QPointF position, quint32 time = 0) { emit pressed(position, time); }
    void dragFilesTo(QPointF position) { emit fileDragMoved(position); }
    void release() { emit fileDragReleased(); }
    void dropFiles(QPointF position, const QList<QUrl>& files) { emit filesDropped(position, files); }
};
