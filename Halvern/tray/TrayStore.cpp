#include "tray/TrayStore.h"
#include "foundation/Publish.h"
#include "notifications/AppIconProvider.h"
#include "tray/TrayCopy.h"
#include "tray/TrayFolder.h"
#include "tray/TrayIndex.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QStandardPaths>

#include <QFileInfo>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace {

// Whether a new capture repeats an entry already in the tray: the same text of the same kind,
// or the same file.
bool repeats(const TrayItem& existing, const TrayItem& item)
{
    if (existing.kind != item.kind) return false;
    if (existing.text && item.text) return *existing.text == *item.text;
    return item.kind == TrayItemKind::file && existing.filePath && item.filePath &&
           *existing.filePath == *item.filePath;
}

// Whether an entry is the image whose pixels hash to `contentHash`.
bool isImageOf(const TrayItem& existing, const QString& contentHash)
{
    return existing.kind == TrayItemKind::image && existing.contentHash == contentHash;
}

}  // namespace

TrayStore::TrayStore(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

TrayStore::TrayStore(Scheduler& scheduler, const QString& folder, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , folder_(std::make_unique<TrayFolder>(folder))
{
}

TrayStore::~TrayStore()
{
    // A store that goes tells no one: the save owed may still take in the index's items, and
    // whoever listened may be gone already.
    const QSignalBlocker quiet(this);
    flushPendingSave();
    // The worker hands its items to this object: it ends before the object does.
    if (reading_.valid()) reading_.wait();
}

QString TrayStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Halvern/Tray");
}

void TrayStore::load()
{
    if (!folder_ || loaded_ || reading_.valid()) return;
    reading_ = std::async(std::launch::async, [this, folder = folder_.get()] {
        QList<TrayItem> items = folder->load();
        QMetaObject::invokeMethod(this, &TrayStore::takeLoaded, Qt::QueuedConnection);
        return items;
    });
}

void TrayStore::waitForLoad()
{
    load();
    takeLoaded();
}

void TrayStore::takeLoaded()
{
    if (!reading_.valid()) return;  // taken in already
    const QList<TrayItem> stored = reading_.get();
    loaded_ = true;
    // Nothing is saved at start unless something changed while the index was read: the file
    // keeps its content until the next change.
    QList<TrayItem>& list = demoBackup_ ? *demoBackup_ : items_;
    const bool changedMeanwhile = std::exchange(saveAfterLoad_, false) || !list.isEmpty();
    if (stored.isEmpty() && !changedMeanwhile) return;
    for (const TrayItem& item : stored) {
        const auto newer = std::find_if(list.cbegin(), list.cend(), [&](const TrayItem& captured) {
            return captured.id == item.id || repeats(captured, item) ||
                   (item.kind == TrayItemKind::image && item.contentHash && isImageOf(captured, *item.contentHash));
        });
        if (newer == list.cend()) {
            list.append(item);
        } else if (newer->id != item.id) {
            deleteBlob(item);  // the stored copy of an image copied again meanwhile
        }
    }
    for (const TrayItem& gone : trim(list)) deleteBlob(gone);
    if (demoBackup_) {
        capturedDuringPreview_ = capturedDuringPreview_ || changedMeanwhile;
    } else {
        emit itemsChanged(items_);
        if (changedMeanwhile) schedulePersist();
    }
}

void TrayStore::setItems(QList<TrayItem> items) { publish(this, items_, std::move(items), &TrayStore::itemsChanged); }

void TrayStore::startMonitoring()
{
    // Reading the clipboard belongs to the clipboard backend; here the monitor only runs.
    monitoring_ = true;
}

void TrayStore::stopMonitoring() { monitoring_ = false; }

void TrayStore::addFiles(const QList<QUrl>& files)
{
    // A drop may hold thousands of files, and the cap keeps the front ones only: the files are
    // walked from the front, and looked at on disk until as many as the tray can keep are found.
    const QList<TrayItem>& list = demoBackup_ ? *demoBackup_ : items_;  // captures go to the real list
    const qsizetype pinned =
        std::count_if(list.cbegin(), list.cend(), [](const TrayItem& item) { return item.pinned; });
    const qsizetype room = std::max<qsizetype>(0, maxItems - pinned);
    // A file named twice stands where it is named last: the first files named, as many as may
    // be kept, are each looked for further on, and the next ones are taken where some were.
    QList<TrayItem> kept;
    QSet<QString> keptPaths;  // two addresses may name one file
    qsizetype next = 0;
    while (next < files.size() && kept.size() < room) {
        QHash<QUrl, qsizetype> candidates;
        for (; next < files.size() && candidates.size() < room - kept.size(); ++next) {
            candidates.insert(files[next], next);
        }
        for (qsizetype later = next; later < files.size(); ++later) {
            const auto named = candidates.find(files[later]);
            if (named != candidates.end()) *named = later;
        }
        QList<std::pair<qsizetype, QString>> places;
        for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
            if (it.value() < next) places.append({it.value(), it.key().toLocalFile()});
        }
        std::sort(places.begin(), places.end());
        for (const auto& [place, path] : places) {
            if (kept.size() >= room) break;
            if (path.isEmpty() || keptPaths.contains(path) || holds(TrayItemKind::file, path)) continue;
            if (std::optional<TrayItem> item = CapturedItems::makeFileItem(path, {}, now())) {
                kept.append(std::move(*item));
                keptPaths.insert(path);
            }
        }
    }

    // The whole drop is one change: whoever follows the items hears of it once, not once per
    // file.
    std::optional<TrayItem> reported;
    {
        const QScopedValueRollback batch(batching_, true);
        changedInBatch_ = false;
        for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
            std::optional<TrayItem> inserted = insert(*it);
            if (inserted && !reported) reported = inserted;
        }
    }
    if (changedInBatch_) emit itemsChanged(items_);
    schedulePersist();
    if (reported) emit captured(*reported);
}

std::optional<TrayItem> TrayStore::captureScreenCapture(const QUrl& file, TrayItemKind kind)
{
    if (!isScreenCapture(kind)) return std::nullopt;
    const QString path = file.toLocalFile();
    if (path.isEmpty() || holds(kind, path)) return std::nullopt;
    std::optional<TrayItem> item = CapturedItems::makeFileItem(path, {}, now());
    if (!item) return std::nullopt;
    item->kind = kind;
    std::optional<TrayItem> inserted = insert(std::move(*item));
    if (!inserted) return std::nullopt;
    schedulePersist();
    emit captured(*inserted);
    return inserted;
}

std::optional<TrayItem> TrayStore::insert(TrayItem item)
{
    // The demo's sample items are only shown; what the user captures meanwhile is real.
    const bool intoBackup = demoBackup_.has_value();
    QList<TrayItem>& list = intoBackup ? *demoBackup_ : items_;
    const auto changed = [&] {
        if (intoBackup) {
            capturedDuringPreview_ = true;
        } else if (batching_) {
            changedInBatch_ = true;
        } else {
            emit itemsChanged(items_);
        }
    };

    const auto match =
        std::find_if(list.cbegin(), list.cend(), [&](const TrayItem& existing) { return repeats(existing, item); });
    if (match == list.cend()) {
        list.prepend(item);
        const QList<TrayItem> removed = trim(list);
        for (const TrayItem& gone : removed) deleteBlob(gone);
        // With more than the cap of pinned items the new one goes again at once: nothing was
        // kept, so nothing is reported.
        const bool kept =
            std::none_of(removed.cbegin(), removed.cend(), [&](const TrayItem& gone) { return gone.id == item.id; });
        if (!kept) return std::nullopt;
        changed();
        return item;
    }
    if (match == list.cbegin()) return std::nullopt;

    TrayItem refreshed = *match;
    if (item.sourceBundleID) refreshed.sourceBundleID = item.sourceBundleID;
    if (item.sourceAppName) refreshed.sourceAppName = item.sourceAppName;
    refreshed.capturedAt = now();
    refreshed.contentHash.reset();
    list.erase(match);
    list.prepend(refreshed);
    schedulePersist();
    changed();
    return refreshed;
}

bool TrayStore::moveImageToFront(const QString& contentHash, const CaptureSource& source)
{
    const auto match = std::find_if(items_.begin(), items_.end(),
                                    [&](const TrayItem& existing) { return isImageOf(existing, contentHash); });
    if (match == items_.end()) return false;
    TrayItem moved = *match;
    if (source.bundleID) moved.sourceBundleID = source.bundleID;
    if (source.name) moved.sourceAppName = source.name;
    items_.erase(match);
    items_.prepend(std::move(moved));
    schedulePersist();
    emit itemsChanged(items_);
    return true;
}

bool TrayStore::setRecognizedText(const QUuid& id, const QString& text)
{
    const auto it =
        std::find_if(items_.begin(), items_.end(), [&](const TrayItem& existing) { return existing.id == id; });
    if (it == items_.end()) return false;
    it->ocrText = text;
    schedulePersist();
    emit itemsChanged(items_);
    return true;
}

void TrayStore::remove(const TrayItem& item)
{
    const qsizetype removed = items_.removeIf([&](const TrayItem& existing) { return existing.id == item.id; });
    deleteBlob(item);
    schedulePersist();
    if (removed > 0) emit itemsChanged(items_);
}

void TrayStore::togglePin(const TrayItem& item)
{
    const auto it =
        std::find_if(items_.begin(), items_.end(), [&](const TrayItem& existing) { return existing.id == item.id; });
    if (it == items_.end()) return;
    it->pinned = !it->pinned;
    schedulePersist();
    emit itemsChanged(items_);
}

void TrayStore::clear()
{
    for (const TrayItem& item : std::as_const(items_)) deleteBlob(item);
    setItems({});
    schedulePersist();
}

void TrayStore::copyBack(const TrayItem& item) { put(TrayCopy::one(item)); }

void TrayStore::copyTogether(const QList<TrayItem>& items)
{
    if (std::unique_ptr<QMimeData> data = TrayCopy::together(items)) put(std::move(data));
}

void TrayStore::open(const TrayItem& item)
{
    if (item.kind == TrayItemKind::text || item.kind == TrayItemKind::color) {
        copyBack(item);
        return;
    }
    const std::optional<QUrl> target = TrayCopy::openTarget(item);
    if (!target) return;
    if (openUrl) {
        openUrl(*target);
    } else {
        QDesktopServices::openUrl(*target);
    }
}

void TrayStore::put(std::unique_ptr<QMimeData> data)
{
    if (putOnClipboard) {
        putOnClipboard(std::move(data));
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::clipboard()->setMimeData(data.release());
    }
}

void TrayStore::injectPreview()
{
    struct Sample {
        TrayItemKind kind;
        std::optional<QString> text;
        std::optional<QString> filePath;
        std::optional<QString> appName;
    };
    const QList<Sample> samples{
        {TrayItemKind::color, QStringLiteral("#F34B38"), {}, QStringLiteral("Figma")},
        {TrayItemKind::link,
         QString::fromLatin1(productSite) + QStringLiteral("/changelog"),
         {},
         QStringLiteral("Safari")},
        {TrayItemKind::text, QStringLiteral("Standup at 10:30, demo the notch tray"), {}, QStringLiteral("Notes")},
        {TrayItemKind::text, QStringLiteral("git switch -c release/0.2.35"), {}, QStringLiteral("Terminal")},
        {TrayItemKind::screenshot, {}, sampleFile(QStringLiteral("hv-shot-sample.png")), {}},
        {TrayItemKind::screenRecording, {}, sampleFile(QStringLiteral("Screen Recording sample.mov")), {}},
        {TrayItemKind::color, QStringLiteral("#0A84FF"), {}, QStringLiteral("Figma")},
    };
    if (!demoBackup_) {
        demoBackup_ = items_;
        capturedDuringPreview_ = false;
    }
    const QDateTime start = now();
    QList<TrayItem> shown;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const Sample& sample = samples[i];
        TrayItem item;
        item.id = QUuid::createUuid();
        item.kind = sample.kind;
        item.text = sample.text;
        item.filePath = sample.filePath;
        item.sourceAppName = sample.appName;
        item.sourceBundleID = sourceBundleID(sample.appName);
        item.capturedAt = start.addSecs(-540 * i);
        item.byteSize = sample.text ? sample.text->toUtf8().size() : 0;
        shown.append(std::move(item));
    }
    setItems(std::move(shown));
}

std::optional<QString> TrayStore::sampleFile(const QString& name) const
{
    // Named in the tray's own folder, which only the user can write: nobody else can put a
    // picture there for the tour to show, or a "video" for it to hand to a thumbnailer. The
    // files need not exist.
    if (!folder_) return std::nullopt;
    return folder_->folder() + u'/' + name;
}

void TrayStore::endPreview()
{
    if (!demoBackup_) return;
    QList<TrayItem> real = std::move(*demoBackup_);
    demoBackup_.reset();
    setItems(std::move(real));
    if (capturedDuringPreview_) schedulePersist();
    capturedDuringPreview_ = false;
}

std::optional<QString> TrayStore::sourceBundleID(const std::optional<QString>& appName)
{
    static const QList<std::pair<QString, QString>> apps{
        {QStringLiteral("Figma"), QStringLiteral("com.figma.Desktop")},
        {QStringLiteral("Brave Browser"), QStringLiteral("com.brave.Browser")},
        {QStringLiteral("Safari"), QStringLiteral("com.apple.Safari")},
        {QStringLiteral("Notes"), QStringLiteral("com.apple.Notes")},
        {QStringLiteral("Terminal"), QStringLiteral("com.apple.Terminal")},
    };
    if (!appName) return std::nullopt;
    for (const auto& [name, bundleID] : apps) {
        if (name == *appName) return bundleID;
    }
    return std::nullopt;
}

std::optional<QImage> TrayStore::sourceIconStatic(const std::optional<QString>& bundleID)
{
    if (!bundleID || bundleID->isEmpty()) return std::nullopt;
    return AppIconProvider::icon(*bundleID, QString());
}

void TrayStore::schedulePersist()
{
    persistTask_ = scheduler_.after(persistDelay, [this] { persistNow(); });
}

void TrayStore::persistNow()
{
    persistTask_.cancel();
    if (demoBackup_ || !folder_) return;
    if (!loaded_) {
        saveAfterLoad_ = true;
        return;
    }
    folder_->save(TrayIndex::encode(items_));
}

void TrayStore::flushPendingSave()
{
    // A save owed while the index is unread waits for its items: it has to hold them too.
    if (hasPendingSave() && !isLoaded()) waitForLoad();
    if (persistTask_.isActive()) persistNow();
    if (folder_) folder_->waitForWrites();
}

void TrayStore::deleteBlob(const TrayItem& item) const
{
    if (folder_) folder_->deleteBlob(item);
}

bool TrayStore::holds(TrayItemKind kind, const QString& path) const
{
    const QList<TrayItem>& list = demoBackup_ ? *demoBackup_ : items_;  // captures go to the real list
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const TrayItem& existing) { return existing.kind == kind && existing.filePath == path; });
}

QList<TrayItem> TrayStore::trim(QList<TrayItem>& list) const
{
    QList<TrayItem> removed;
    while (list.size() > maxItems) {
        const auto oldestUnpinned =
            std::find_if(list.crbegin(), list.crend(), [](const TrayItem& existing) { return !existing.pinned; });
        if (oldestUnpinned == list.crend()) break;
        const auto at = std::next(oldestUnpinned).base();
        removed.append(*at);
        list.erase(at);
    }
    return removed;
}
