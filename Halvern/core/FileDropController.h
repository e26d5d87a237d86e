#pragma once

#include "core/IslandStage.h"
#include "foundation/Scheduler.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// Files dragged onto the island: the file-drop card that opens for them, its three zones,
// the pending files, the short absorb of a zone that files were dropped on, and the hand-over
// to the zone's transfer. Only existing local files and folders are taken; the sample files
// of the settings preview are shown but never handed over.
class FileDropController final : public QObject {
    Q_OBJECT
public:
    // The drop zones of the file-drop card, in their order on the card.
    enum class Zone { airDrop, link, tray };

    // Where each zone sends its files; the owner connects them to the transfers.
    struct Destinations {
        std::function<void(const QList<QUrl>&)> airDrop;
        std::function<void(const QList<QUrl>&)> link;
        std::function<void(const QList<QUrl>&)> tray;
    };

    FileDropController(Scheduler& scheduler, IslandStage& island, QObject* parent = nullptr);

    // Dragged and dropped items come from other apps: only existing local regular files and
    // folders count, each once, named by its canonical path (links resolved); remote URLs, pipes,
    // devices, sockets and dangling links are left out.
    // Each is checked once, however many the list holds; `sizes`, when given, gets the byte size
    // of each file taken (0 for a folder). A path that is not valid UTF-8 is left out too, for
    // nothing of the app can name it: `unnamed`, when given, gets unnamedPart() of each, to say so.
    static QList<QUrl> existingLocalFiles(const QList<QUrl>& urls, QHash<QUrl, qint64>* sizes = nullptr,
                                          QStringList* unnamed = nullptr);
    // What of a local file's path is not valid UTF-8: its first component that is not and what
    // follows, as visibleBytes() shows bytes ("caf\xE9.txt"); none for a path that is, or for a
    // URL of no local file. Looks at the URL alone.
    static std::optional<QString> unnamedPart(const QUrl& url);

    Destinations destinations;

    // Dropped files waiting for a zone's action.
    const QList<QUrl>& pendingURLs() const { return pendingURLs_; }
    // Files being dragged over the island, for the card's preview.
    const QList<QUrl>& draggingPreviewURLs() const { return draggingPreviewURLs_; }
    // The files of the drag or drop on the card that were left out for their paths (see
    // existingLocalFiles()), to tell the user.
    const QStringList& unnamedFiles() const { return unnamedFiles_; }
    void setDraggingPreviewURLs(const QList<QUrl>& urls);
    // The same for a drag from another program, whose files are looked at first: on a worker
    // when checksOnWorker is set, so that a drag of thousands of files leaves the island free.
    void previewDrag(const QList<QUrl>& urls);
    // Whether dragged and dropped files are looked at on a worker thread (the app), or before
    // the call returns (tests). previewDrag() and completeDrop() follow it.
    void setChecksOnWorker(bool onWorker) { checksOnWorker_ = onWorker; }
    // Looks at files dropped outside the card (on the open tray) as the card's own drops are
    // looked at, and hands the existing ones to `then` on this thread. Nothing is handed over
    // once the controller is gone.
    void checkDropped(const QList<QUrl>& urls, std::function<void(QList<QUrl>)> then);
    // The bytes of `files` as they were when the card took them (0 for a file it did not check,
    // such as the preview's samples), so that no summary looks at the disk again.
    qint64 byteSize(const QList<QUrl>& files) const;
    std::optional<Zone> activeZone() const { return activeZone_; }
    void setActiveZone(std::optional<Zone> zone);
    std::optional<Zone> absorbingZone() const { return absorbingZone_; }
    // The zones' frames in the island's coordinates, recorded by the zone views while they are
    // on screen and dropped when they go.
    const std::map<Zone, QRectF>& zoneFrames() const { return zoneFrames_; }
    void setZoneFrame(Zone zone, const QRectF& frame);
    void removeZoneFrame(Zone zone);
    // The zone under `point` (island coordinates): the first whose frame contains it, and none
    // unless the island shows the file-drop card, so no frame of an earlier card can be hit.
    std::optional<Zone> zoneAt(QPointF point) const;

    // Files are dragged near the island: it opens on the file-drop card.
    void beginDrag();
    // The drag left: the card closes shortly after unless files were dropped.
    void endDrag();
    // Files were let go, on a zone or elsewhere on the card. On a zone, they are absorbed and
    // handed to it; a second drop meanwhile keeps its own files for its own zone. A drop whose
    // files are still being looked at when the card goes is dropped with it.
    void completeDrop(const QList<QUrl>& urls, std::optional<Zone> zone);
    // Adds files to the pending drop and opens the file-drop card.
    void prepare(const QList<QUrl>& urls);
    // The settings preview: sample files that need not exist, shown and never sent.
    void prepareSamples(const QList<QUrl>& samples);

    // A zone's action on the pending files no other zone is absorbing (the zone's button).
    void runZone(Zone zone);

    // The island left the file-drop card: nothing of the drop outlives it, its zones' frames
    // neither.
    void clear();

signals:
    void pendingURLsChanged(const QList<QUrl>& urls);
    void draggingPreviewURLsChanged(const QList<QUrl>& urls);
    void unnamedFilesChanged(const QStringList& names);
    void activeZoneChanged(std::optional<FileDropController::Zone> zone);
    void absorbingZoneChanged(std::optional<FileDropController::Zone> zone);
    void zoneFramesChanged();

private:
    struct Absorb {
        Zone zone;
        QList<QUrl> files;
        TaskHandle task;
    };

    void setPendingURLs(QList<QUrl> urls);
    // The existing local files of a list and their sizes.
    struct Checked {
        QList<QUrl> files;
        QHash<QUrl, qint64> sizes;
        QStringList unnamed;
    };
    static Checked checkFiles(const QList<QUrl>& urls);
    // Checks `urls` as checksOnWorker says and hands the result to `then` on this thread.
    void whenChecked(const QList<QUrl>& urls, std::function<void(Checked)> then);
    // The checked files, their sizes and what was left out for its path noted for the card.
    QList<QUrl> noteSizes(Checked checked);
    void setUnnamedFiles(QStringList names);
    void showPreview(QList<QUrl> files);
    void finishDrop(const QList<QUrl>& files, std::optional<Zone> zone);
    // Adds files already checked to the pending drop and opens the card.
    void addPending(const QList<QUrl>& files);
    void setAbsorbingZone(std::optional<Zone> zone);
    // Takes the files out of the pending drop, samples left out.
    QList<QUrl> take(const QList<QUrl>& files);
    void handOver(Zone zone, const QList<QUrl>& files);
    void finishAbsorb(const Absorb* absorb);
    // The pending files no absorb (but `except`) has claimed.
    QList<QUrl> unclaimedPendingURLs(const Absorb* except) const;

    Scheduler& scheduler_;
    IslandStage& island_;
    QList<QUrl> pendingURLs_;
    QList<QUrl> sampleURLs_;
    QList<QUrl> draggingPreviewURLs_;
    QStringList unnamedFiles_;
    QHash<QUrl, qint64> sizes_;
    bool checksOnWorker_ = false;
    // Counted up to let go of the checks under way.
    quint64 previewChecks_ = 0;
    quint64 dropChecks_ = 0;
    std::optional<Zone> activeZone_;
    std::optional<Zone> absorbingZone_;
    std::map<Zone, QRectF> zoneFrames_;
    TaskHandle exitTask_;
    std::vector<std::unique_ptr<Absorb>> absorbs_;
    // Set while a zone hands its files over, which itself leaves the card.
    bool handingOver_ = false;
};
