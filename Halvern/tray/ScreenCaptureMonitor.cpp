#include "tray/ScreenCaptureMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcScreenCaptures, "com.ardwent.halvern.screencaptures")

namespace {

constexpr uint32_t kWatchedEvents = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;

bool startsWithAny(const QString& lowerName, std::initializer_list<const char*> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const char* prefix) { return lowerName.startsWith(QLatin1String(prefix)); });
}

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
    QString screenshots = existingFolder(chosen);
    if (screenshots.isEmpty()) {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        screenshots = existingFolder(pictures + QStringLiteral("/Screenshots"));
    }
    if (screenshots.isEmpty()) screenshots = QDir(home).filePath(QStringLiteral("Desktop"));

    QStringList folders{screenshots};
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QString screencasts = existingFolder(videos + QStringLiteral("/Screencasts"));
    if (!screencasts.isEmpty() && screencasts != screenshots) folders.append(screencasts);
    return folders;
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
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcScreenCaptures) << "cannot watch for screenshots:" << qt_error_string(errno);
        return;
    }
    for (const QString& folder : resolveFolders(configuredFolder ? configuredFolder() : QString())) {
        const int wd = inotify_add_watch(fd, QFile::encodeName(folder).constData(), kWatchedEvents | IN_ONLYDIR);
        if (wd < 0) continue;  // a missing folder: nothing to report from it
        folders_.insert(wd, folder);
        // The baseline: what is there now is never reported.
        for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            seen_.insert(folder + u'/' + name);
    }
    inotify_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ScreenCaptureMonitor::readEvents);
}

void ScreenCaptureMonitor::stop()
{
    if (!isRunning()) return;
    notifier_.reset();
    ::close(inotify_);
    inotify_ = -1;
    folders_.clear();
    seen_.clear();
    pendingRecordings_.clear();
    settleTimer_.cancel();
}

void ScreenCaptureMonitor::readEvents()
{
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
        if (length <= 0) return;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) qCWarning(lcScreenCaptures) << "missed folder events";
            const auto folder = folders_.constFind(event->wd);
            if (folder == folders_.cend() || event->len == 0 || (event->mask & IN_ISDIR)) continue;
            const QString path = *folder + u'/' + QFile::decodeName(event->name);
            if (event->mask & (IN_DELETE | IN_MOVED_FROM)) fileLeft(path);
            else fileArrived(path, event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO));
            if (!isRunning()) return;  // stopped by a report
        }
    }
}

// Screenshot tools write their files in place: a screenshot counts once its writer has closed
// it (or it was moved in whole). A recording is measured from its creation on.
void ScreenCaptureMonitor::fileArrived(const QString& path, bool complete)
{
    if (seen_.contains(path)) return;
    const std::optional<TrayItemKind> kind = captureKind(QFileInfo(path).fileName());
    if (!kind) return;
    if (*kind == TrayItemKind::screenshot) {
        if (!complete) return;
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
