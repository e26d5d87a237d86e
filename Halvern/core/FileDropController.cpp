#include "core/FileDropController.h"

#include "foundation/Haptics.h"
#include "foundation/VisibleText.h"
#include "platform/LocalFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QPointer>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <thread>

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

// The path with every link resolved, and what it names (links followed), or none when it or a
// link's target is missing. `folders` keeps the folders resolved so far.
QString canonicalFile(const QString& path, QHash<QString, QString>& folders, struct stat& info)
{
    const auto resolved = [&info](const QString& whole) {
        const QString canonical = QFileInfo(whole).canonicalFilePath();
        if (canonical.isEmpty() || ::stat(QFile::encodeName(canonical).constData(), &info) != 0) return QString();
        return canonical;
    };
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    if (slash < 0 || name.isEmpty() || name == u"." || name == u"..") return resolved(path);
    const QString folderPath = slash == 0 ? QStringLiteral("/") : path.left(slash);
    auto folder = folders.find(folderPath);
    if (folder == folders.end()) folder = folders.insert(folderPath, QFileInfo(folderPath).canonicalFilePath());
    if (folder->isEmpty()) return {};
    const QString candidate = (*folder == u"/" ? QString() : *folder) + u'/' + name;
    if (::lstat(QFile::encodeName(candidate).constData(), &info) != 0) return {};
    return S_ISLNK(info.st_mode) ? resolved(candidate) : candidate;
}

}  // namespace

std::optional<QString> FileDropController::unnamedPart(const QUrl& url)
{
    if (!url.isLocalFile()) return std::nullopt;
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (isValidUtf8(path)) return std::nullopt;
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = path.indexOf('/', from);
        if (end < 0 || !isValidUtf8(path.mid(from, end - from))) break;
        from = end + 1;
    }
    return visibleBytes(path.mid(from), true);
}

QList<QUrl> FileDropController::existingLocalFiles(const QList<QUrl>& urls, QHash<QUrl, qint64>* sizes,
                                                   QStringList* unnamed)
{
    QList<QUrl> files;
    QSet<QString> taken;
    // A drop of thousands of files comes from a few folders: each folder is resolved once, each
    // file then looked at alone.
    QHash<QString, QString> folders;
    for (const QUrl& url : urls) {
        // file://elsewhere/... is a file of another machine; file:name would be read from our
        // working folder.
        if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == u"localhost")) continue;
        if (const std::optional<QString> part = unnamedPart(url)) {
            if (unnamed) unnamed->append(*part);
            continue;
        }
        const QString path = url.path(QUrl::FullyDecoded);
        if (!LocalFile::isAbsolutePath(path)) continue;
        // The file itself, through any links: none when it or a link's target is missing.
        struct stat info {};
        const QString canonical = canonicalFile(path, folders, info);
        if (canonical.isEmpty() || taken.contains(canonical)) continue;
        // Reading a pipe, a device or a socket may never end or may take what is not a file's.
        if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) continue;
        taken.insert(canonical);
        const QUrl file = QUrl::fromLocalFile(canonical);
        files.append(file);
        if (sizes) sizes->insert(file, S_ISREG(info.st_mode) ? qint64(info.st_size) : 0);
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

qint64 FileDropController::byteSize(const QList<QUrl>& files) const
{
    qint64 total = 0;
    for (const QUrl& file : files) total += sizes_.value(file, 0);
    return total;
}

FileDropController::Checked FileDropController::checkFiles(const QList<QUrl>& urls)
{
    Checked checked;
    checked.files = existingLocalFiles(urls, &checked.sizes, &checked.unnamed);
    return checked;
}

void FileDropController::whenChecked(const QList<QUrl>& urls, std::function<void(Checked)> then)
{
    if (!checksOnWorker_) {
        then(checkFiles(urls));
        return;
    }
    // Looking at thousands of files takes long enough to be felt: the island answers meanwhile.
    QPointer<QObject> guard(this);
    std::thread([guard, urls, then = std::move(then)] {
        Checked checked = checkFiles(urls);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;  // quitting
        QMetaObject::invokeMethod(
            app,
            [guard, then, checked = std::move(checked)]() mutable {
                if (guard) then(std::move(checked));
            },
            Qt::QueuedConnection);
    }).detach();
}

void FileDropController::checkDropped(const QList<QUrl>& urls, std::function<void(QList<QUrl>)> then)
{
    whenChecked(urls, [then = std::move(then)](Checked checked) { then(std::move(checked.files)); });
}

QList<QUrl> FileDropController::noteSizes(Checked checked)
{
    // Sizes are kept only for files on the card.
    if (pendingURLs_.isEmpty() && draggingPreviewURLs_.isEmpty()) sizes_.clear();
    sizes_.insert(checked.sizes);
    setUnnamedFiles(std::move(checked.unnamed));
    return std::move(checked.files);
}

void FileDropController::setUnnamedFiles(QStringList names)
{
    if (names == unnamedFiles_) return;
    unnamedFiles_ = std::move(names);
    emit unnamedFilesChanged(unnamedFiles_);
}

void FileDropController::setDraggingPreviewURLs(const QList<QUrl>& urls)
{
    ++previewChecks_;  // a check of an earlier drag under way comes too late
    showPreview(noteSizes(checkFiles(urls)));
}

void FileDropController::previewDrag(const QList<QUrl>& urls)
{
    const quint64 check = ++previewChecks_;
    whenChecked(urls, [this, check](Checked checked) {
        // A newer drag, a drop or the card's end came meanwhile.
        if (check != previewChecks_) return;
        showPreview(noteSizes(std::move(checked)));
    });
}

void FileDropController::showPreview(QList<QUrl> files)
{
    if (files == draggingPreviewURLs_) return;
    draggingPreviewURLs_ = std::move(files);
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
    // Drags and drops still being checked were for the card that went, unless a zone's hand-over
    // left it.
    ++previewChecks_;
    if (!handingOver_) ++dropChecks_;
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
    setUnnamedFiles({});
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

void FileDropController::prepare(const QList<QUrl>& urls) { addPending(noteSizes(checkFiles(urls))); }

void FileDropController::addPending(const QList<QUrl>& files)
{
    exitTask_.cancel();
    if (!island_.lockAllows(IslandActivity::fileDrop)) return;
    QList<QUrl> pending = pendingURLs_;
    QSet<QUrl> held(pending.cbegin(), pending.cend());
    for (const QUrl& url : files) {
        if (!sampleURLs_.isEmpty()) sampleURLs_.removeAll(url);  // a real file now, whatever the preview named
        if (held.contains(url)) continue;
        held.insert(url);
        pending.append(url);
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
    // Dropped: the card stays while the files are looked at.
    exitTask_.cancel();
    const quint64 check = dropChecks_;
    whenChecked(urls, [this, zone, check](Checked checked) {
        if (check == dropChecks_) finishDrop(noteSizes(std::move(checked)), zone);
    });
}

void FileDropController::finishDrop(const QList<QUrl>& files, std::optional<Zone> zone)
{
    if (files.isEmpty()) {
        // Nothing usable was dropped: as if the drag had left.
        endDrag();
        return;
    }
    addPending(files);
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
    // Most often the one drop under way is all that is pending: nothing to gather, and a drop of
    // thousands is not hashed again.
    if (absorbs_.size() > 1 || files != pendingURLs_) {
        QSet<QUrl> own(files.cbegin(), files.cend());
        for (const QUrl& url : unclaimedPendingURLs(absorb)) {
            if (!own.contains(url)) files.append(url);
        }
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
    QSet<QUrl> claimed;
    for (const auto& absorb : absorbs_) {
        if (absorb.get() != except) claimed.unite(QSet<QUrl>(absorb->files.cbegin(), absorb->files.cend()));
    }
    QList<QUrl> unclaimed;
    for (const QUrl& url : pendingURLs_) {
        if (!claimed.contains(url)) unclaimed.append(url);
    }
    return unclaimed;
}

QList<QUrl> FileDropController::take(const QList<QUrl>& files)
{
    if (sampleURLs_.isEmpty() && files == pendingURLs_) {
        // Everything pending goes: no lookups for a drop of thousands.
        if (!pendingURLs_.isEmpty()) setPendingURLs({});
        return files;
    }
    QList<QUrl> taken;
    const QSet<QUrl> going(files.cbegin(), files.cend());
    QList<QUrl> pending = pendingURLs_;
    const qsizetype removed = pending.removeIf([&going](const QUrl& url) { return going.contains(url); });
    for (const QUrl& url : files) {
        if (sampleURLs_.isEmpty() || sampleURLs_.removeAll(url) == 0) taken.append(url);
    }
    if (removed > 0) setPendingURLs(std::move(pending));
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
