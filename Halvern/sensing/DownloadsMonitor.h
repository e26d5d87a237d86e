#pragma once

#include "foundation/Scheduler.h"
#include "foundation/WatchPoll.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FileWatch;

// The browser downloads in flight: there is no expected total, so progress is a byte count.
struct DownloadProgress {
    std::int64_t receivedBytes = 0;  // over all downloads in flight
    int count = 0;                   // downloads in flight

    bool operator==(const DownloadProgress&) const = default;
};

// The partial files browsers write while they download, and what became of them. Pure apart
// from reading the folder: the folder and "now" are handed in, so it runs on fixtures.
namespace DownloadScan {

// A partial download not written for this long is taken as abandoned.
inline constexpr double kStaleAfterSeconds = 1800;
// A file under the final name must have been written this recently to count as the download.
inline constexpr double kCompletedWithinSeconds = 180;

// Whether `name` is that of a partial download (".crdownload", ".part" or ".download",
// case ignored).
bool isPartialName(const QString& name);
// The name the download will have when it finishes; none when `name` is not partial or when
// what is left is empty, "." or "..": those would name the watched folder or its parent.
std::optional<QString> finalName(const QString& name);
// The entry `name` of `folder`. Joined by hand: QDir would take a name starting with ':' for a
// path of Qt's own resources and leave the folder out.
QString entryPath(const QString& folder, const QString& name);

// The bytes below `path` without following symbolic links or leaving its file system: a regular
// file's size, a folder's regular files summed; anything else, and anything unreadable, 0.
std::int64_t sizeOf(const QString& path);

struct Result {
    QStringList inFlight;            // names of the partial downloads, in listing order
    std::vector<QString> completed;  // paths of downloads that finished since `previous`
    std::int64_t receivedBytes = 0;
};

// One look at `folder`: entries are never followed through symbolic links, and only regular
// files and folders count, in flight or finished.
Result scan(const QString& folder, const QDateTime& now, const QSet<QString>& previous);

}  // namespace DownloadScan

// Watches the Downloads folder for the partial files browsers write, publishes what is in
// flight and hands each finished download to its owner. The folder's change events do not
// fire while a file inside grows, so while anything is in flight a 0.8 s re-scan follows the
// bytes; idle, nothing runs but the watch.
class DownloadsMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<DownloadProgress> active READ active NOTIFY activeChanged)

public:
    static constexpr double kRescanInterval = 0.8;
    // Only while the folder cannot be watched (no inotify instance to be had, or no watch left):
    // every wake-up of a resting app counts. Each look tries the watch again.
    static constexpr double kPollInterval = WatchPoll::kInterval;

    // `folder` empty: the user's download folder.
    explicit DownloadsMonitor(Scheduler& scheduler, QString folder = {}, QObject* parent = nullptr);
    ~DownloadsMonitor() override;

    // Called with the final file of each completed download.
    std::function<void(const QUrl& file)> onCompleted;

    // Watches and scans once; nothing while watching. A missing folder is tried again by the
    // next start(); one that is there but cannot be watched is looked at every kPollInterval.
    void start();
    // Also clears `active` and forgets what was in flight.
    void stop();
    bool isRunning() const { return running_; }

    // None while nothing downloads.
    std::optional<DownloadProgress> active() const { return active_; }
    void setActive(std::optional<DownloadProgress> active);

signals:
    void activeChanged(const std::optional<DownloadProgress>& active);

private:
    void rescan();

    Scheduler& scheduler_;
    QString folder_;
    bool running_ = false;
    std::unique_ptr<FileWatch> watcher_;
    TaskHandle rescanTimer_;  // present only while downloads are in flight
    WatchPoll poll_;          // looks only while the folder is not watched
    QSet<QString> inFlight_;
    std::optional<DownloadProgress> active_;
};
