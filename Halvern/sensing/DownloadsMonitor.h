#pragma once

#include <QObject>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

class Scheduler;

// The browser downloads in flight: there is no expected total, so progress is a byte count.
struct DownloadProgress {
    std::int64_t receivedBytes = 0;  // over all downloads in flight
    int count = 0;                   // downloads in flight

    bool operator==(const DownloadProgress&) const = default;
};

// Watches the Downloads folder for the partial files browsers write, publishes what is in
// flight and hands each finished download to its owner. The folder watch is not built yet:
// a backend (or a test) publishes the progress.
class DownloadsMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<DownloadProgress> active READ active NOTIFY activeChanged)

public:
    explicit DownloadsMonitor(Scheduler& scheduler, QObject* parent = nullptr);

    // Called with the final file of each completed download.
    std::function<void(const QUrl& file)> onCompleted;

    // Nothing while running.
    void start();
    // Also clears `active`.
    void stop();
    bool isRunning() const { return running_; }

    // None while nothing downloads.
    std::optional<DownloadProgress> active() const { return active_; }
    void setActive(std::optional<DownloadProgress> active);

signals:
    void activeChanged(const std::optional<DownloadProgress>& active);

private:
    Scheduler& scheduler_;  // for the 0.8 s re-scan while downloads are in flight
    bool running_ = false;
    std::optional<DownloadProgress> active_;
};
