#include "tray/TrayFolder.h"
#include "tray/TrayIndex.h"

#include "platform/UserFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcTray, "com.ardwent.halvern.tray")

constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

void makePrivateFolder(const QString& path)
{
    if (const std::optional<QString> error = UserFile::makeFolder(path)) {
        qCWarning(lcTray).noquote() << *error;
        return;
    }
    // The tray's own folder: private even when an older version made it.
    QFile::setPermissions(path, kPrivateFolder);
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
    // Saves cut short by a killed process leave their temporaries; those long untouched go.
    UserFile::removeAbandonedTemporaries(indexPath());
    const UserFile::Reading reading = UserFile::read(indexPath(), TrayIndex::maxFileBytes);
    switch (reading.state) {
    case UserFile::Reading::State::missing: return {};
    case UserFile::Reading::State::refused:
        // Not a file the tray may read or replace (a FIFO, a device, a link that loops).
        canSave_ = false;
        qCWarning(lcTray).noquote() << reading.error << "- the tray starts empty and is not saved in this run";
        return {};
    case UserFile::Reading::State::tooLarge:
    case UserFile::Reading::State::read: break;
    }
    QString error;
    std::optional<QList<TrayItem>> items;
    if (reading.state == UserFile::Reading::State::tooLarge) {
        error = QStringLiteral("the file is too large");
    } else {
        TrayIndex::Decoded decoded = TrayIndex::decode(reading.bytes);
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
    if (const std::optional<QString> error = UserFile::write(indexPath(), snapshot.bytes)) {
        qCWarning(lcTray).noquote() << *error;
    }
}

QString TrayFolder::blobPath(const QUuid& id) const
{
    return blobFolder() + u'/' + id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
}

std::optional<QString> TrayFolder::writeBlob(const QUuid& id, const QByteArray& png) const
{
    const QString path = blobPath(id);
    if (const std::optional<QString> error = UserFile::write(path, png)) {
        qCWarning(lcTray).noquote() << *error;
        return std::nullopt;
    }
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
