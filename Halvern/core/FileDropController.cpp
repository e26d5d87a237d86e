#include "core/FileDropController.h"

#include "foundation/Haptics.h"
#include "platform/LocalFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using island::IslandActivity;
using island::IslandPresentation;

namespace {

// A drag that leaves closes the card after this, unless it comes back.
constexpr double kExitDelay = 0.42;
// The zone's absorb animation plays this long before its action runs.
constexpr double kAbsorbTime = 0.22;

// The card each zone's transfer opens on.
IslandActivity transferActivity(FileDropController::Zone zone)
{
    switch (zone) {
    case FileDropController::Zone::airDrop: return IslandActivity::airdrop;
    case FileDropController::Zone::link: return IslandActivity::upload;
    case FileDropController::Zone::tray: return IslandActivity::shelf;
    }
    return IslandActivity::shelf;
}

}  // namespace

QList<QUrl> FileDropController::existingLocalFiles(const QList<QUrl>& urls)
{
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        // file://elsewhere/... is a file of another machine; file:name would be read from our
        // working folder.
        if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == u"localhost")) continue;
        const QString path = url.path(QUrl::FullyDecoded);
        if (!LocalFile::isAbsolutePath(path)) continue;
        // The file itself, through any links: empty when it or a link's target is missing.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty()) continue;
        // Reading a pipe, a device or a socket may never end or may take what is not a file's.
        const QFileInfo target(canonical);
        if (!target.isFile() && !target.isDir()) continue;
        const QUrl file = QUrl::fromLocalFile(canonical);
        if (!files.contains(file)) files.append(file);
    }
    return files;
}

FileDropController::FileDropController(Scheduler& scheduler, IslandStage& island, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , island_(island)
{
}

void FileDropController::setPendingURLs(QList<QUrl> urls)
{
    pendingURLs_ = std::move(urls);
    emit pendingURLsChanged(pendingURLs_);
}

void FileDropController::setDraggingPreviewURLs(const QList<QUrl>& urls)
{
    draggingPreviewURLs_ = existingLocalFiles(urls);
    emit draggingPreviewURLsChanged(draggingPreviewURLs_);
}

void FileDropController::setActiveZone(std::optional<Zone> zone)
{
    if (zone == activeZone_) return;
    activeZone_ = zone;
    emit activeZoneChanged(zone);
    if (zone) Haptics::tick();
}

void FileDropController::setAbsorbingZone(std::optional<Zone> zone)
{
    if (zone == absorbingZone_) return;
    absorbingZone_ = zone;
    emit absorbingZoneChanged(zone);
}

void FileDropController::setZoneFrame(Zone zone, const QRectF& frame)
{
    if (const auto found = zoneFrames_.find(zone); found != zoneFrames_.end() && found->second == frame) return;
    zoneFrames_[zone] = frame;
    emit zoneFramesChanged();
}

void FileDropController::removeZoneFrame(Zone zone)
{
    if (zoneFrames_.erase(zone) > 0) emit zoneFramesChanged();
}

std::optional<FileDropController::Zone> FileDropController::zoneAt(QPointF point) const
{
    if (island_.presentation() != IslandPresentation::expanded(IslandActivity::fileDrop)) return std::nullopt;
    for (const auto& [zone, frame] : zoneFrames_) {
        if (frame.contains(point)) return zone;
    }
    return std::nullopt;
}

void FileDropController::clear()
{
    exitTask_.cancel();
    // A zone that hands its files over leaves the card itself; a drop absorbing meanwhile keeps
    // its files. Otherwise whoever closed the card took the absorbing files back.
    if (!handingOver_) absorbs_.clear();
    sampleURLs_.clear();
    if (!zoneFrames_.empty()) {
        zoneFrames_.clear();
        emit zoneFramesChanged();
    }
    if (!pendingURLs_.isEmpty()) setPendingURLs({});
    if (!draggingPreviewURLs_.isEmpty()) setDraggingPreviewURLs({});
    setActiveZone(std::nullopt);
    setAbsorbingZone(absorbs_.empty() ? std::nullopt : std::optional(absorbs_.back()->zone));
}

void FileDropController::beginDrag()
{
    exitTask_.cancel();
    if (!island_.lockAllows(IslandActivity::fileDrop)) return;
    island_.expandPinned(IslandActivity::fileDrop, false);
}

void FileDropController::endDrag()
{
    exitTask_ = scheduler_.after(kExitDelay, [this] {
        if (!pendingURLs_.isEmpty() || island_.presentation() != IslandPresentation::expanded(IslandActivity::fileDrop))
            return;
        setActiveZone(std::nullopt);
        setDraggingPreviewURLs({});
        island_.closeExpanded();
    });
}

void FileDropController::prepare(const QList<QUrl>& urls)
{
    exitTask_.cancel();
    if (!island_.lockAllows(IslandActivity::fileDrop)) return;
    QList<QUrl> pending = pendingURLs_;
    for (const QUrl& url : existingLocalFiles(urls)) {
        sampleURLs_.removeAll(url);  // a real file now, whatever the preview named
        if (!pending.contains(url)) pending.append(url);
    }
    if (pending != pendingURLs_) setPendingURLs(std::move(pending));
    if (pendingURLs_.isEmpty()) return;
    island_.expandPinned(IslandActivity::fileDrop, true);
}

void FileDropController::prepareSamples(const QList<QUrl>& samples)
{
    // The preview's files need not exist; they are kept apart so that no zone sends them.
    exitTask_.cancel();
    if (!island_.lockAllows(IslandActivity::fileDrop)) return;
    QList<QUrl> pending = pendingURLs_;
    for (const QUrl& sample : samples) {
        if (pending.contains(sample)) continue;
        pending.append(sample);
        sampleURLs_.append(sample);
    }
    setPendingURLs(std::move(pending));
    if (pendingURLs_.isEmpty()) return;
    island_.expandPinned(IslandActivity::fileDrop, true);
}

void FileDropController::completeDrop(const QList<QUrl>& urls, std::optional<Zone> zone)
{
    setActiveZone(std::nullopt);
    setDraggingPreviewURLs({});
    const QList<QUrl> files = existingLocalFiles(urls);
    if (files.isEmpty()) {
        // Nothing usable was dropped: as if the drag had left.
        endDrag();
        return;
    }
    prepare(files);
    if (!zone || pendingURLs_.isEmpty()) return;

    // This drop's files: what is pending and not already being absorbed by an earlier drop. A
    // zone still absorbing gathers them all into one transfer.
    QList<QUrl> mine = unclaimedPendingURLs(nullptr);
    if (mine.isEmpty()) return;
    const auto sameZone =
        std::find_if(absorbs_.begin(), absorbs_.end(), [&zone](const auto& absorb) { return absorb->zone == *zone; });
    if (sameZone != absorbs_.end()) {
        (*sameZone)->files.append(mine);
        return;
    }

    auto absorb = std::make_unique<Absorb>(Absorb{*zone, std::move(mine), {}});
    const Absorb* raw = absorb.get();
    absorb->task = scheduler_.after(kAbsorbTime, [this, raw] { finishAbsorb(raw); });
    absorbs_.push_back(std::move(absorb));
    setAbsorbingZone(zone);
}

void FileDropController::finishAbsorb(const Absorb* absorb)
{
    const auto found =
        std::find_if(absorbs_.begin(), absorbs_.end(), [absorb](const auto& a) { return a.get() == absorb; });
    if (found == absorbs_.end()) return;
    // Its own files, and those dropped meanwhile on no zone.
    const Zone zone = absorb->zone;
    QList<QUrl> files = absorb->files;
    for (const QUrl& url : unclaimedPendingURLs(absorb)) {
        if (!files.contains(url)) files.append(url);
    }
    // The task that runs this goes with the absorb; cancelling a task from its own run is safe.
    absorbs_.erase(found);
    setAbsorbingZone(absorbs_.empty() ? std::nullopt : std::optional(absorbs_.back()->zone));
    // Closed meanwhile: whoever closed the island took the files back.
    if (!island_.isPinnedOpen() || !island_.lockAllows(transferActivity(zone))) return;
    handOver(zone, take(files));
}

void FileDropController::runZone(Zone zone)
{
    if (!island_.lockAllows(transferActivity(zone))) return;
    // Files a zone is absorbing go to that zone.
    const QList<QUrl> files = unclaimedPendingURLs(nullptr);
    if (files.isEmpty()) return;
    handOver(zone, take(files));
}

QList<QUrl> FileDropController::unclaimedPendingURLs(const Absorb* except) const
{
    QList<QUrl> unclaimed;
    for (const QUrl& url : pendingURLs_) {
        const bool claimed = std::any_of(absorbs_.begin(), absorbs_.end(), [&](const auto& absorb) {
            return absorb.get() != except && absorb->files.contains(url);
        });
        if (!claimed) unclaimed.append(url);
    }
    return unclaimed;
}

QList<QUrl> FileDropController::take(const QList<QUrl>& files)
{
    QList<QUrl> taken;
    QList<QUrl> pending = pendingURLs_;
    for (const QUrl& url : files) {
        pending.removeAll(url);
        if (sampleURLs_.removeAll(url) == 0) taken.append(url);
    }
    if (pending != pendingURLs_) setPendingURLs(std::move(pending));
    return taken;
}

void FileDropController::handOver(Zone zone, const QList<QUrl>& files)
{
    if (files.isEmpty()) {
        // Only the preview's samples were pending: the preview ends here.
        island_.closeExpanded();
        return;
    }
    handingOver_ = true;
    island_.expandPinned(transferActivity(zone), true);
    handingOver_ = false;
    const auto& send = zone == Zone::airDrop ? destinations.airDrop
                       : zone == Zone::link  ? destinations.link
                                             : destinations.tray;
    if (send) send(files);
}
