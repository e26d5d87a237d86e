#include "sensing/DownloadsMonitor.h"
#include "foundation/Clock.h"
#include "foundation/Publish.h"
#include "platform/FileWatch.h"

#include <QDir>
#include <QStandardPaths>

#include <array>
#include <cerrno>

#include <ftw.h>
#include <sys/stat.h>

namespace DownloadScan {

namespace {

// Tried in this order; the first that matches is removed.
const std::array<QLatin1String, 3> kEndings = {QLatin1String(".crdownload"), QLatin1String(".part"),
                                               QLatin1String(".download")};

// The entry itself, never what a link points at.
std::optional<struct stat> entryStat(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return st;
}

bool isFileOrFolder(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode); }

double secondsSinceWritten(const struct stat& st, const QDateTime& now)
{
    const qint64 modifiedMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    return double(now.toMSecsSinceEpoch() - modifiedMs) / 1000.0;
}

// nftw keeps no user pointer: the walk runs on the main thread only, one at a time.
std::int64_t walkTotal = 0;

int addRegularFile(const char*, const struct stat* st, int type, struct FTW*)
{
    if (type == FTW_F && S_ISREG(st->st_mode) && st->st_size > 0) walkTotal += st->st_size;
    return 0;
}

}  // namespace

bool isPartialName(const QString& name)
{
    for (const QLatin1String& ending : kEndings)
        if (name.endsWith(ending, Qt::CaseInsensitive)) return true;
    return false;
}

std::optional<QString> finalName(const QString& name)
{
    for (const QLatin1String& ending : kEndings) {
        if (!name.endsWith(ending, Qt::CaseInsensitive)) continue;
        const QString final = name.chopped(ending.size());
        // Only a name of an entry inside the folder: not the folder, its parent, or a path (a
        // NUL would cut the path short where the system reads it).
        if (final.isEmpty() || final == QLatin1String(".") || final == QLatin1String("..") || final.contains(u'/') ||
            final.contains(QChar(u'\0')))
            return std::nullopt;
        return final;
    }
    return std::nullopt;
}

QString entryPath(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

std::int64_t sizeOf(const QString& path)
{
    const std::optional<struct stat> st = entryStat(path);
    if (!st) return 0;
    if (S_ISREG(st->st_mode)) return std::max<std::int64_t>(st->st_size, 0);
    if (!S_ISDIR(st->st_mode)) return 0;
    walkTotal = 0;
    // FTW_PHYS: links are not followed; FTW_MOUNT: the walk stays on the folder's file system.
    ::nftw(QFile::encodeName(path).constData(), addRegularFile, 16, FTW_PHYS | FTW_MOUNT);
    return walkTotal;
}

Result scan(const QString& folder, const QDateTime& now, const QSet<QString>& previous)
{
    Result result;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        if (!isPartialName(name)) continue;
        const std::optional<struct stat> st = entryStat(entryPath(folder, name));
        if (!st || !isFileOrFolder(*st) || secondsSinceWritten(*st, now) >= kStaleAfterSeconds) continue;
        result.inFlight.append(name);
        result.receivedBytes += sizeOf(entryPath(folder, name));
    }
    for (const QString& name : previous) {
        if (result.inFlight.contains(name)) continue;
        const std::optional<QString> final = finalName(name);
        if (!final) continue;
        const QString path = entryPath(folder, *final);
        const std::optional<struct stat> st = entryStat(path);
        if (!st || !isFileOrFolder(*st) || secondsSinceWritten(*st, now) >= kCompletedWithinSeconds) continue;
        result.completed.push_back(path);
    }
    return result;
}

}  // namespace DownloadScan

DownloadsMonitor::DownloadsMonitor(Scheduler& scheduler, QString folder, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , folder_(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) : std::move(folder))
    , poll_(
          scheduler_,
          [this] { return watcher_->add(folder_, FileWatch::folderListing, FileWatch::Option::onlyFolder) >= 0; },
          [this] { rescan(); })
{
}

DownloadsMonitor::~DownloadsMonitor() = default;

void DownloadsMonitor::start()
{
    running_ = true;
    if (watcher_) return;
    if (folder_.isEmpty() || !QFileInfo(folder_).isDir()) return;
    watcher_ = FileWatch::create();
    watcher_->onEvents = [this](const QList<FileWatch::Event>&) { rescan(); };
    if (watcher_->add(folder_, FileWatch::folderListing, FileWatch::Option::onlyFolder) < 0) {
        const int error = errno;
        if (!WatchPoll::isShortage(error)) {
            watcher_.reset();
            return;
        }
        poll_.start(QStringLiteral("The download folder"), error);
    }
    rescan();
}

void DownloadsMonitor::stop()
{
    running_ = false;
    watcher_.reset();
    rescanTimer_ = {};
    poll_.stop();
    inFlight_.clear();
    setActive(std::nullopt);
}

void DownloadsMonitor::setActive(std::optional<DownloadProgress> active)
{
    publish(this, active_, active, &DownloadsMonitor::activeChanged);
}

void DownloadsMonitor::rescan()
{
    if (!watcher_) return;
    const DownloadScan::Result result = DownloadScan::scan(folder_, scheduler_.clock().wallNow(), inFlight_);
    inFlight_ = QSet<QString>(result.inFlight.begin(), result.inFlight.end());
    if (onCompleted)
        for (const QString& path : result.completed) onCompleted(QUrl::fromLocalFile(path));
    if (!watcher_) return;  // the owner stopped us from its callback
    if (result.inFlight.isEmpty()) {
        rescanTimer_ = {};
        setActive(std::nullopt);
        return;
    }
    setActive(DownloadProgress{result.receivedBytes, int(result.inFlight.size())});
    if (!rescanTimer_.isActive()) rescanTimer_ = scheduler_.every(kRescanInterval, [this] { rescan(); });
}
