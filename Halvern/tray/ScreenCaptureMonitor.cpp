#include "tray/ScreenCaptureMonitor.h"

#include "platform/LocalFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcScreenCaptures, "com.ardwent.halvern.screencaptures")

namespace {

using Change = FileWatch::Change;
constexpr FileWatch::Changes kArrivals = Change::created | Change::movedIn;
constexpr FileWatch::Changes kWatchedEvents = kArrivals | Change::written | Change::deleted | Change::movedOut;

bool startsWithAny(const QString& lowerName, std::initializer_list<const char*> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const char* prefix) { return lowerName.startsWith(QLatin1String(prefix)); });
}

// The most of a spectaclerc that is read.
constexpr qsizetype kMaxSpectacleConfig = 256 * 1024;

QString existingFolder(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isDir() ? info.absoluteFilePath() : QString();
}

}  // namespace

ScreenCaptureMonitor::ScreenCaptureMonitor(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

ScreenCaptureMonitor::~ScreenCaptureMonitor() { stop(); }

QStringList ScreenCaptureMonitor::resolveFolders(const QString& configured)
{
    const QString home = QDir::homePath();
    QString chosen = configured;
    if (chosen == u"~" || chosen.startsWith(u"~/")) chosen = home + chosen.mid(1);
    QStringList folders;
    const auto add = [&folders](const QString& folder) {
        const QString clean = QDir::cleanPath(folder);
        if (!folder.isEmpty() && !folders.contains(clean)) folders.append(clean);
    };
    if (const QString mine = existingFolder(chosen); !mine.isEmpty()) {
        add(mine);
    } else {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        add(pictures + QStringLiteral("/Screenshots"));
        QFile spectaclerc(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/spectaclerc"));
        if (spectaclerc.open(QIODevice::ReadOnly)) {
            if (const auto spectacle = spectacleFolder(spectaclerc.read(kMaxSpectacleConfig), home)) add(*spectacle);
        }
        add(pictures);
    }
    add(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QStringLiteral("/Screencasts"));
    return folders;
}

std::optional<QString> ScreenCaptureMonitor::spectacleFolder(const QByteArray& spectaclerc, const QString& home)
{
    // Lines of "[Group]" headers and "key=value" entries; a key may carry KConfig's "[$e]" mark
    // (the value's variables are expanded).
    QString group;
    std::optional<QString> older;
    std::optional<QString> newer;
    for (const QByteArray& rawLine : spectaclerc.left(kMaxSpectacleConfig).split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) continue;
        QString key = line.left(equals).trimmed();
        if (key.endsWith(QLatin1String("[$e]"))) key.chop(4);
        const QString value = line.mid(equals + 1).trimmed();
        if (group == u"ImageSave" && key == u"imageSaveLocation") newer = value;
        if (group == u"General" && key == u"default-save-location") older = value;
    }
    QString value = newer.value_or(older.value_or(QString()));
    if (value.startsWith(QLatin1String("file:"))) {
        const QUrl url(value, QUrl::StrictMode);
        // Only a folder of this computer: no other host's share.
        const bool here = url.host().isEmpty() || url.host() == u"localhost";
        if (!url.isValid() || !url.isLocalFile() || !here) return std::nullopt;
        value = url.toLocalFile();
    } else if (value == u"~" || value.startsWith(QLatin1String("~/"))) {
        value = home + value.mid(1);
    } else if (value == u"$HOME" || value.startsWith(QLatin1String("$HOME/"))) {
        value = home + value.mid(5);
    }
    if (!LocalFile::isAbsolutePath(value) || value.contains(QChar(0))) return std::nullopt;
    return QDir::cleanPath(value);
}

std::optional<TrayItemKind> ScreenCaptureMonitor::captureKind(const QString& fileName)
{
    static const QSet<QString> imageExts{"png", "jpg", "jpeg", "tiff", "heic", "gif"};
    static const QSet<QString> movieExts{"mov", "mp4", "m4v", "webm"};
    const QString lower = fileName.toLower();
    const QString ext = QFileInfo(lower).suffix();
    if (imageExts.contains(ext) && startsWithAny(lower, {"screenshot", "cleanshot"})) return TrayItemKind::screenshot;
    if (movieExts.contains(ext) && startsWithAny(lower, {"screen recording", "screencast"}))
        return TrayItemKind::screenRecording;
    return std::nullopt;
}

void ScreenCaptureMonitor::start()
{
    if (isRunning()) return;
    running_ = true;
    watch_->onEvents = [this](const QList<FileWatch::Event>& events) { readEvents(events); };
    wanted_ = resolveFolders(configuredFolder ? configuredFolder() : QString());
    watchFolders(true);
    if (running_ && watch_->isEmpty() && !watch_->isAvailable())
        qCWarning(lcScreenCaptures) << "cannot watch for screenshots: no inotify instance";
}

void ScreenCaptureMonitor::watchFolders(bool atStart)
{
    const QStringList wanted = wanted_;  // a report may stop the monitor and empty the list
    for (const QString& folder : wanted) {
        if (!isRunning()) return;  // stopped by a report
        if (std::find(folders_.cbegin(), folders_.cend(), folder) != folders_.cend()) continue;
        if (!QFileInfo(folder).isDir()) {
            // Told when a folder is made in its nearest existing parent; its own files never count.
            QString parent = QFileInfo(folder).absolutePath();
            while (!QFileInfo(parent).isDir() && parent != QDir::rootPath()) parent = QFileInfo(parent).absolutePath();
            watch_->add(parent, kArrivals, FileWatch::Option::onlyFolder);
            continue;
        }
        const int wd = watch_->add(folder, kWatchedEvents, FileWatch::Option::onlyFolder);
        if (wd < 0) continue;  // unreadable: nothing to report from it
        folders_.insert(wd, folder);
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& name : names) {
            const QString path = folder + u'/' + name;
            // The baseline at start is never reported; a folder made since holds only new captures.
            if (atStart) {
                seen_.insert(path);
            } else {
                fileArrived(path, true);
            }
        }
    }
}

void ScreenCaptureMonitor::stop()
{
    if (!isRunning()) return;
    running_ = false;
    watch_->clear();
    folders_.clear();
    wanted_.clear();
    seen_.clear();
    pendingRecordings_.clear();
    settleTimer_.cancel();
}

void ScreenCaptureMonitor::readEvents(const QList<FileWatch::Event>& events)
{
    for (const FileWatch::Event& event : events) {
        if (event.changes.testFlag(Change::overflow)) qCWarning(lcScreenCaptures) << "missed folder events";
        if (event.changes.testFlag(Change::ended)) {
            // A folder removed ("rm -r") is waited for in its parent until it is made again.
            if (folders_.remove(event.watch)) {
                watchFolders(false);
                if (!isRunning()) return;
            }
            continue;
        }
        if (event.changes.testFlag(Change::isFolder) && (event.changes & kArrivals)) {
            // A folder was made: perhaps one that is waited for.
            watchFolders(false);
            if (!isRunning()) return;
            continue;
        }
        const auto folder = folders_.constFind(event.watch);
        if (folder == folders_.cend() || event.name.isEmpty() || event.changes.testFlag(Change::isFolder)) continue;
        const QString path = *folder + u'/' + event.name;
        if (event.changes & (Change::deleted | Change::movedOut))
            fileLeft(path);
        else
            fileArrived(path, bool(event.changes & (Change::written | Change::movedIn)));
        if (!isRunning()) return;  // stopped by a report
    }
}

// Screenshot tools write their files in place: a screenshot counts once its writer has closed
// it with its picture in it (or it was moved in whole). Some close it first empty, as made, and
// then open it again to write it (ImageMagick's import): that first close is no screenshot yet.
// A recording is measured from its creation on.
void ScreenCaptureMonitor::fileArrived(const QString& path, bool complete)
{
    if (seen_.contains(path)) return;
    const std::optional<TrayItemKind> kind = captureKind(QFileInfo(path).fileName());
    if (!kind) return;
    if (*kind == TrayItemKind::screenshot) {
        if (!complete) return;
        const QFileInfo written(path);
        if (written.isSymLink() || !written.isFile() || written.size() <= 0) return;
        seen_.insert(path);
        if (onCapture) onCapture(QUrl::fromLocalFile(path), *kind);
        return;
    }
    seen_.insert(path);
    pendingRecordings_.insert(path, -1);
    if (!settleTimer_.isActive())
        settleTimer_ = scheduler_.every(kSettleInterval, [this] { checkPendingRecordings(); });
}

// A capture that goes away is forgotten, so one made again under its name is new; a pending
// recording that goes away is dropped rather than measured for ever.
void ScreenCaptureMonitor::fileLeft(const QString& path)
{
    seen_.remove(path);
    if (pendingRecordings_.remove(path) && pendingRecordings_.isEmpty()) settleTimer_.cancel();
}

void ScreenCaptureMonitor::checkPendingRecordings()
{
    QList<QString> settled;
    for (auto it = pendingRecordings_.begin(); it != pendingRecordings_.end();) {
        const QFileInfo info(it.key());
        if (!info.exists()) {
            it = pendingRecordings_.erase(it);
            continue;
        }
        const qint64 size = info.size();
        if (size > 0 && size == it.value()) {
            settled.append(it.key());
            it = pendingRecordings_.erase(it);
            continue;
        }
        it.value() = size;
        ++it;
    }
    if (pendingRecordings_.isEmpty()) settleTimer_.cancel();
    for (const QString& path : settled) {
        if (!isRunning()) return;
        if (onCapture) onCapture(QUrl::fromLocalFile(path), TrayItemKind::screenRecording);
    }
}
