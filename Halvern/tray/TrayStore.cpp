#include "tray/TrayStore.h"
#include "foundation/Publish.h"

#include <QFileInfo>

#include <algorithm>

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

}  // namespace

TrayStore::TrayStore(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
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
    std::optional<TrayItem> reported;
    for (auto it = files.crbegin(); it != files.crend(); ++it) {
        const QString path = it->toLocalFile();
        if (path.isEmpty() || holds(TrayItemKind::file, path)) continue;
        std::optional<TrayItem> item = CapturedItems::makeFileItem(path, {}, now());
        if (!item) continue;
        std::optional<TrayItem> inserted = insert(std::move(*item));
        if (inserted && !reported) reported = inserted;
    }
    if (reported && onCapture) onCapture(*reported);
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
    if (inserted && onCapture) onCapture(*inserted);
    return inserted;
}

std::optional<TrayItem> TrayStore::insert(TrayItem item)
{
    const auto match =
        std::find_if(items_.cbegin(), items_.cend(), [&](const TrayItem& existing) { return repeats(existing, item); });
    if (match == items_.cend()) {
        items_.prepend(item);
        // With more than the cap of pinned items the new one is trimmed away at once; it still
        // counts as captured.
        trim();
        emit itemsChanged(items_);
        return item;
    }
    if (match == items_.cbegin()) return std::nullopt;

    TrayItem refreshed = *match;
    if (item.sourceBundleID) refreshed.sourceBundleID = item.sourceBundleID;
    if (item.sourceAppName) refreshed.sourceAppName = item.sourceAppName;
    refreshed.capturedAt = now();
    refreshed.contentHash.reset();
    items_.erase(match);
    items_.prepend(refreshed);
    emit itemsChanged(items_);
    return refreshed;
}

bool TrayStore::moveImageToFront(const QString& contentHash, const CaptureSource& source)
{
    const auto match = std::find_if(items_.begin(), items_.end(), [&](const TrayItem& existing) {
        return existing.kind == TrayItemKind::image && existing.contentHash == contentHash;
    });
    if (match == items_.end()) return false;
    TrayItem moved = *match;
    if (source.bundleID) moved.sourceBundleID = source.bundleID;
    if (source.name) moved.sourceAppName = source.name;
    items_.erase(match);
    items_.prepend(std::move(moved));
    emit itemsChanged(items_);
    return true;
}

bool TrayStore::setRecognizedText(const QUuid& id, const QString& text)
{
    const auto it =
        std::find_if(items_.begin(), items_.end(), [&](const TrayItem& existing) { return existing.id == id; });
    if (it == items_.end()) return false;
    it->ocrText = text;
    emit itemsChanged(items_);
    return true;
}

void TrayStore::remove(const TrayItem& item)
{
    const qsizetype removed = items_.removeIf([&](const TrayItem& existing) { return existing.id == item.id; });
    if (removed > 0) emit itemsChanged(items_);
}

void TrayStore::togglePin(const TrayItem& item)
{
    const auto it =
        std::find_if(items_.begin(), items_.end(), [&](const TrayItem& existing) { return existing.id == item.id; });
    if (it == items_.end()) return;
    it->pinned = !it->pinned;
    emit itemsChanged(items_);
}

void TrayStore::clear() { setItems({}); }

bool TrayStore::holds(TrayItemKind kind, const QString& path) const
{
    return std::any_of(items_.cbegin(), items_.cend(),
                       [&](const TrayItem& existing) { return existing.kind == kind && existing.filePath == path; });
}

void TrayStore::trim()
{
    while (items_.size() > maxItems) {
        const auto oldestUnpinned =
            std::find_if(items_.crbegin(), items_.crend(), [](const TrayItem& existing) { return !existing.pinned; });
        if (oldestUnpinned == items_.crend()) return;
        items_.erase(std::next(oldestUnpinned).base());
    }
}
