#pragma once

#include "foundation/Scheduler.h"
#include "tray/TrayItem.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QSocketNotifier;

// Watches the screenshot folder (and GNOME's recordings folder) and reports each new screenshot
// once its file is complete, and each screen recording once its file has stopped growing. The
// kernel tells of new and finished files (inotify), so nothing runs while nothing happens; the
// settle timer exists only while a recording is pending. Files already there at start are
// never reported.
class ScreenCaptureMonitor final : public QObject {
    Q_OBJECT

public:
    // A pending recording is measured this often; it is reported when two measures agree.
    static constexpr double kSettleInterval = 0.6;

    explicit ScreenCaptureMonitor(Scheduler& scheduler, QObject* parent = nullptr);
    ~ScreenCaptureMonitor() override;

    // Receives the file and `TrayItemKind::screenshot` or `TrayItemKind::screenRecording`.
    std::function<void(const QUrl& file, TrayItemKind kind)> onCapture;
    // The folder the user chose for screenshots (a leading "~" is the home folder); empty or
    // unusable takes the default. Read at every start.
    std::function<QString()> configuredFolder;

    // The folders to watch: the chosen folder if it is one, else <Pictures>/Screenshots if it
    // exists, else ~/Desktop; and <Videos>/Screencasts when it exists.
    static QStringList resolveFolders(const QString& configured);
    // What a file of this name is, by its extension and name prefix; none when it is no capture.
    static std::optional<TrayItemKind> captureKind(const QString& fileName);

    void start();
    void stop();
    bool isRunning() const { return inotify_ >= 0; }
    // The folders being watched.
    QStringList watchedFolders() const { return folders_.values(); }
    bool isSettling() const { return settleTimer_.isActive(); }

private:
    void readEvents();
    void fileArrived(const QString& path, bool complete);
    void fileLeft(const QString& path);
    void checkPendingRecordings();

    Scheduler& scheduler_;
    int inotify_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QHash<int, QString> folders_;  // watch descriptor to folder
    QSet<QString> seen_;           // paths there at start or already handled
    QHash<QString, qint64> pendingRecordings_;  // path to the size at the last tick; -1 not measured yet
    TaskHandle settleTimer_;
};
