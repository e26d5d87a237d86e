// Files dropped on the island and the transfers they feed: AirDrop, the share link, the tray.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"
#include "tray/TrayStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

using island::IslandActivity;
using island::IslandPresentation;

namespace {

// A drag that leaves closes the card after this, unless it comes back.
constexpr double kDropExitDelay = 0.42;
// The zone's absorb animation plays this long before its action runs.
constexpr double kAbsorbTime = 0.22;
// A sending AirDrop peek that hears nothing more gives up after this.
constexpr double kAirDropSendingTimeout = 45.0;

// Dragged and dropped items come from other apps: only existing local files and folders count.
QList<QUrl> existingLocalFiles(const QList<QUrl>& urls)
{
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile())) files.append(url);
    }
    return files;
}

QString airDropTitle(const AirDropPhase& phase)
{
    switch (phase.kind) {
    case AirDropPhase::Kind::completed: return QStringLiteral("AirDrop Complete");
    case AirDropPhase::Kind::failed: return QStringLiteral("AirDrop Failed");
    default: return QStringLiteral("AirDrop");
    }
}

QString airDropSubtitle(const AirDropSnapshot& snapshot)
{
    const auto items = [&snapshot] {
        if (snapshot.files.size() == 1) return snapshot.files.first().fileName();
        return QString::number(snapshot.files.size()) + QStringLiteral(" items");
    };
    switch (snapshot.phase.kind) {
    case AirDropPhase::Kind::idle: return {};
    case AirDropPhase::Kind::sending: return items();
    case AirDropPhase::Kind::completed: return QStringLiteral("Sent ") + items();
    case AirDropPhase::Kind::failed: return snapshot.phase.message;
    }
    return {};
}

void showInFileManager(const QList<QUrl>& files)
{
    QStringList uris;
    for (const QUrl& file : files) uris.append(file.toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}

}  // namespace

void AppModel::setPendingDropURLs(QList<QUrl> urls)
{
    pendingDropURLs_ = std::move(urls);
    emit pendingDropURLsChanged(pendingDropURLs_);
}

void AppModel::setDraggingPreviewURLs(const QList<QUrl>& urls)
{
    draggingPreviewURLs_ = existingLocalFiles(urls);
    emit draggingPreviewURLsChanged(draggingPreviewURLs_);
}

void AppModel::setAbsorbingDropZone(std::optional<DropZoneKind> zone)
{
    absorbingDropZone_ = zone;
    emit absorbingDropZoneChanged(zone);
}

void AppModel::setDropZoneFrame(DropZoneKind zone, const QRectF& frame)
{
    if (const auto found = dropZoneFrames_.find(zone); found != dropZoneFrames_.end() && found->second == frame) return;
    dropZoneFrames_[zone] = frame;
    emit dropZoneFramesChanged();
}

void AppModel::clearDropState()
{
    dropExitTask_.cancel();
    sampleDropURLs_.clear();
    if (!pendingDropURLs_.isEmpty()) setPendingDropURLs({});
    if (!draggingPreviewURLs_.isEmpty()) setDraggingPreviewURLs({});
    setActiveDropZone(std::nullopt);
    if (absorbingDropZone_) setAbsorbingDropZone(std::nullopt);
}

void AppModel::beginFileDrag()
{
    dropExitTask_.cancel();
    if (!lockAllows(IslandActivity::fileDrop)) return;
    expandPinned(IslandActivity::fileDrop, false);
}

void AppModel::endFileDrag()
{
    dropExitTask_ = scheduler_.after(kDropExitDelay, [this] {
        if (!pendingDropURLs_.isEmpty() || presentation_ != IslandPresentation::expanded(IslandActivity::fileDrop)) return;
        setActiveDropZone(std::nullopt);
        setDraggingPreviewURLs({});
        closeExpanded();
    });
}

void AppModel::setActiveDropZone(std::optional<DropZoneKind> zone)
{
    if (zone == activeDropZone_) return;
    activeDropZone_ = zone;
    emit activeDropZoneChanged(zone);
    if (zone) Haptics::tick();
}

void AppModel::prepareFileDrop(const QList<QUrl>& urls)
{
    dropExitTask_.cancel();
    if (!lockAllows(IslandActivity::fileDrop)) return;
    QList<QUrl> pending = pendingDropURLs_;
    for (const QUrl& url : existingLocalFiles(urls)) {
        sampleDropURLs_.removeAll(url);  // a real file now, whatever the preview named
        if (!pending.contains(url)) pending.append(url);
    }
    if (pending != pendingDropURLs_) setPendingDropURLs(std::move(pending));
    if (pendingDropURLs_.isEmpty()) return;
    expandPinned(IslandActivity::fileDrop, true);
}

void AppModel::completeDrop(const QList<QUrl>& urls, std::optional<DropZoneKind> zone)
{
    setActiveDropZone(std::nullopt);
    setDraggingPreviewURLs({});
    const QList<QUrl> files = existingLocalFiles(urls);
    if (files.isEmpty()) {
        // Nothing usable was dropped: as if the drag had left.
        endFileDrag();
        return;
    }
    prepareFileDrop(files);
    if (!zone || pendingDropURLs_.isEmpty()) return;

    // A second drop during the absorb takes over: its action takes every pending file.
    setAbsorbingDropZone(zone);
    absorbTask_ = scheduler_.after(kAbsorbTime, [this, zone = *zone] {
        setAbsorbingDropZone(std::nullopt);
        runDropZoneAction(zone);
    });
}

void AppModel::runDropZoneAction(DropZoneKind zone)
{
    switch (zone) {
    case DropZoneKind::airDrop: beginAirDrop(); return;
    case DropZoneKind::link: beginCloudShare(); return;
    case DropZoneKind::tray: stashPendingFiles(); return;
    }
}

void AppModel::prepareSampleFileDrop(const QList<QUrl>& samples)
{
    // The settings preview names files that need not exist; they are kept apart so that no
    // zone action ever sends them.
    dropExitTask_.cancel();
    if (!lockAllows(IslandActivity::fileDrop)) return;
    QList<QUrl> pending = pendingDropURLs_;
    for (const QUrl& sample : samples) {
        if (pending.contains(sample)) continue;
        pending.append(sample);
        sampleDropURLs_.append(sample);
    }
    setPendingDropURLs(std::move(pending));
    if (pendingDropURLs_.isEmpty()) return;
    expandPinned(IslandActivity::fileDrop, true);
}

QList<QUrl> AppModel::takePendingDrop()
{
    QList<QUrl> files = pendingDropURLs_;
    for (const QUrl& sample : std::as_const(sampleDropURLs_)) files.removeAll(sample);
    sampleDropURLs_.clear();
    if (!pendingDropURLs_.isEmpty()) setPendingDropURLs({});
    return files;
}

void AppModel::startTransfer(IslandActivity activity, const std::function<void(const QList<QUrl>&)>& send)
{
    if (pendingDropURLs_.isEmpty() || !lockAllows(activity)) return;
    const QList<QUrl> files = takePendingDrop();
    if (files.isEmpty()) {
        // Only the preview's samples were pending: the preview ends here.
        closeExpanded();
        return;
    }
    expandPinned(activity, true);
    send(files);
}

void AppModel::beginAirDrop()
{
    startTransfer(IslandActivity::airdrop, [this](const QList<QUrl>& files) { airDrop().send(files); });
}

void AppModel::beginCloudShare()
{
    startTransfer(IslandActivity::upload, [this](const QList<QUrl>& files) { cloudShare_->share(files); });
}

void AppModel::stashPendingFiles()
{
    startTransfer(IslandActivity::shelf, [this](const QList<QUrl>& files) { shelf_->addFiles(files); });
}

void AppModel::airDropTrayItem(const QList<QUrl>& urls)
{
    if (urls.isEmpty() || !lockAllows(IslandActivity::airdrop)) return;
    expandPinned(IslandActivity::airdrop, true);
    airDrop().send(urls);
}

void AppModel::revealAirDropFiles()
{
    const QList<QUrl> files = existingLocalFiles(airDrop().files());
    if (files.isEmpty()) return;
    if (revealInFileManager) {
        revealInFileManager(files);
    } else {
        showInFileManager(files);
    }
}

void AppModel::showAirDropHUD(const AirDropSnapshot& snapshot)
{
    if (snapshot.phase.isIdle() || isPinnedOpen_) return;
    dismissTask_.cancel();
    // Outside the arbitration: the transfer's peek replaces whatever peek is on screen.
    setTransientActivity(TransientActivity{IslandActivity::airdrop, airDropTitle(snapshot.phase),
                                           airDropSubtitle(snapshot), std::nullopt,
                                           QStringLiteral("dot.radiowaves.left.and.right"), 0, false, std::nullopt});
    setPresentation(IslandPresentation::peek(IslandActivity::airdrop));

    if (snapshot.phase.isSending()) {
        // A transfer that reports nothing more for this long is given up.
        dismissTask_ = scheduler_.after(kAirDropSendingTimeout, [this] {
            if (isPinnedOpen_) return;
            airDrop().reset();
            endPeek();
        });
        return;
    }
    Haptics::tick();
    dismissTask_ = scheduler_.after(settings_.activityDuration(), [this] {
        if (!isPinnedOpen_) endPeek();
    });
}

void AppModel::handleCloudSharePhaseChange()
{
    const CloudShareService::Phase& phase = cloudShare_->phase();
    if (phase != lastCloudSharePhase_) {
        if (phase.kind == CloudShareService::Phase::Kind::completed) playCue(SoundEffects::Cue::uploadComplete);
        if (phase.kind == CloudShareService::Phase::Kind::failed) playCue(SoundEffects::Cue::uploadError);
        lastCloudSharePhase_ = phase;
    }
    // The compact island shows the upload ring while uploading.
    refreshCompactAccessory();
}
