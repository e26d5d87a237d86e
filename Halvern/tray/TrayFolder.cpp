#include "tray/TrayFolder.h"
#include "tray/TrayIndex.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace {

Q_LOGGING_CATEGORY(lcTray, "com.ardwent.halvern.tray")

constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void makePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path)) {
        qCWarning(lcTray) << "cannot create the tray folder" << path;
        return;
    }
    QFile::setPermissions(path, kPrivateFolder);
}

// Writes `bytes` to `path` atomically, readable by the user only.
bool writePrivateFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(kPrivateFile);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

TrayFolder::TrayFolder(QString folder)
    : folder_(std::move(folder))
{
    makePrivateFolder(folder_);
    makePrivateFolder(blobFolder());
}

TrayFolder::~TrayFolder()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
}

QString TrayFolder::indexPath() const { return folder_ + QStringLiteral("/index.json"); }

QString TrayFolder::blobFolder() const { return folder_ + QStringLiteral("/blobs"); }

QList<TrayItem> TrayFolder::load()
{
    QFile file(indexPath());
    if (!file.exists()) return {};
    QString error;
    std::optional<QList<TrayItem>> items;
    if (file.size() > TrayIndex::maxFileBytes) {
        error = QStringLiteral("the file is too large");
    } else if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the file cannot be read");
    } else {
        TrayIndex::Decoded decoded = TrayIndex::decode(file.readAll());
        file.close();
        items = std::move(decoded.items);
        error = decoded.error;
    }
    if (items) return TrayIndex::keepLoadable(*items);

    // Keep the user's file: move it aside before anything could be saved over it.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString aside = indexPath() + QStringLiteral(".rejected-") + stamp;
    for (int n = 1; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n) {
        aside = indexPath() + QStringLiteral(".rejected-%1-%2").arg(stamp).arg(n);
    }
    if (QFile::rename(indexPath(), aside)) {
        qCWarning(lcTray) << "the tray index was rejected (" << error << "); kept as" << aside;
    } else {
        canSave_ = false;
        qCWarning(lcTray) << "the tray index was rejected (" << error
                          << ") and cannot be moved aside; the tray is not saved in this run";
    }
    return {};
}

void TrayFolder::save(QByteArray encoded)
{
    if (!canSave_) return;
    {
        std::lock_guard lock(mutex_);
        waiting_ = Snapshot{++lastGeneration_, std::move(encoded)};
        if (!writer_.joinable()) writer_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void TrayFolder::waitForWrites()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return writtenGeneration_ >= lastGeneration_ && !writing_; });
}

std::uint64_t TrayFolder::writtenGeneration() const
{
    std::lock_guard lock(mutex_);
    return writtenGeneration_;
}

void TrayFolder::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return waiting_ || ending_; });
        if (!waiting_) return;  // ending with nothing left to write
        Snapshot snapshot = std::move(*waiting_);
        waiting_.reset();
        if (snapshot.generation <= writtenGeneration_) continue;
        writing_ = true;
        lock.unlock();
        write(snapshot);
        lock.lock();
        writing_ = false;
        writtenGeneration_ = std::max(writtenGeneration_, snapshot.generation);
        changed_.notify_all();
    }
}

void TrayFolder::write(const Snapshot& snapshot)
{
    if (beforeWrite) beforeWrite(snapshot.generation);
    if (!writePrivateFile(indexPath(), snapshot.bytes)) qCWarning(lcTray) << "cannot write the tray index";
}

QString TrayFolder::blobPath(const QUuid& id) const
{
    return blobFolder() + u'/' + id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
}

std::optional<QString> TrayFolder::writeBlob(const QUuid& id, const QByteArray& png) const
{
    const QString path = blobPath(id);
    if (!writePrivateFile(path, png)) return std::nullopt;
    return path;
}

void TrayFolder::deleteBlob(const TrayItem& item) const
{
    if (item.kind != TrayItemKind::image || !item.filePath) return;
    const QFileInfo info(*item.filePath);
    if (info.isSymLink()) return;
    const QString canonical = info.canonicalFilePath();
    const QString blobs = QFileInfo(blobFolder()).canonicalFilePath();
    if (canonical.isEmpty() || blobs.isEmpty()) return;
    if (canonical != blobs + u'/' + item.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png")) return;
    QFile::remove(canonical);
}
