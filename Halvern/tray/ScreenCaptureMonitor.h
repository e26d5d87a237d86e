#pragma once

#include "foundation/Scheduler.h"
#include "platform/FileWatch.h"
#include "tray/TrayItem.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Watches the folders the desktops' screenshot tools save to (and GNOME's recordings folder) and
// reports each new screenshot once its file is complete, and each screen recording once its
// file has stopped growing. The kernel tells of new and finished files (inotify), so nothing
// runs while nothing happens; the settle timer exists only while a recording is pending. Files
// already there at start are never reported. A folder that does not exist yet is waited for
// through its nearest existing parent, and watched from the moment it is made.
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

    // The folders to watch, made or not: the chosen folder if it is one; else GNOME's and
    // Spectacle's <Pictures>/Screenshots, the folder Spectacle is set to save to (its
    // spectaclerc), and <Pictures>, where Xfce's and older KDE's tools save. Then
    // <Videos>/Screencasts.
    static QStringList resolveFolders(const QString& configured);
    // The folder a spectaclerc names for saving ("imageSaveLocation", or the older
    // "default-save-location"), as a file URL or an absolute path ("$HOME" and "~" expanded);
    // none when it names none or anything else. Reads at most the first 256 KiB.
    static std::optional<QString> spectacleFolder(const QByteArray& spectaclerc, const QString& home);
    // What a file of this name is, by its extension and name prefix; none when it is no capture.
    static std::optional<TrayItemKind> captureKind(const QString& fileName);

    void start();
    void stop();
    bool isRunning() const { return running_; }
    // The folders being watched.
    QStringList watchedFolders() const { return folders_.values(); }
    bool isSettling() const { return settleTimer_.isActive(); }

private:
    // Watches each wanted folder that exists and is not watched yet, and the nearest existing
    // parent of each that does not. What a folder holds when first watched at start is the
    // baseline; in a folder made later it is all new.
    void watchFolders(bool atStart);
    void readEvents(const QList<FileWatch::Event>& events);
    void fileArrived(const QString& path, bool complete);
    void fileLeft(const QString& path);
    void checkPendingRecordings();

    Scheduler& scheduler_;
    std::unique_ptr<FileWatch> watch_ = FileWatch::create();
    bool running_ = false;
    QStringList wanted_;                        // the folders to watch, made or not
    QHash<int, QString> folders_;               // watch descriptor to folder
    QSet<QString> seen_;                        // paths there at start or already handled
    QHash<QString, qint64> pendingRecordings_;  // path to the size at the last tick; -1 not measured yet
    TaskHandle settleTimer_;
};
