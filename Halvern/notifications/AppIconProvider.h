#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <optional>

class DesktopEntries;
struct DesktopEntry;

// Apps' icons by bundle identifier or app name, 64 x 64 logical pixels at the screens' pixel
// ratio, from the app's desktop entry. The files are read on a thread of the provider's own:
// icon() answers at once from what has been read, a first ask starts the read, and arrived()
// tells when the icon is there. Found icons are kept; an app without an entry, or whose icon
// could not be read, is not asked about again until the desktop entries change. Main thread.
class AppIconProvider final : public QObject {
    Q_OBJECT
public:
    // The process's provider, over the installed desktop entries.
    static AppIconProvider& instance();

    // The icon of the app with this bundle identifier (through its Linux desktop ids, or the
    // identifier itself as a desktop id), else of the installed app named `appName`, as far as
    // the process's provider has read it. None when both are empty, nothing installed answers or
    // the icon is still being read.
    static std::optional<QImage> icon(const QString& bundleID, const QString& appName);
    // Whether arrived(key) tells of the icon of the app known by these.
    static bool isFor(const QString& key, const QString& bundleID, const QString& appName);

    // An image file named by a desktop entry, read only when it is a regular file of a sane size
    // whose picture is no larger than an icon can be, scaled to fit `side` x `side` device pixels.
    // It reads a file: never on the main thread.
    static std::optional<QImage> readIconFile(const QString& path, int side);

    std::optional<QImage> find(const QString& bundleID, const QString& appName);
    // Tests and tools take their icons from other entries; none goes back to the installed ones.
    // What was read from the others is forgotten.
    void useEntries(DesktopEntries* entries);
    // How many icons are being read.
    int readsUnderway() const { return int(reading_.size()); }

signals:
    // The icon of an app was read; isFor() tells which.
    void arrived(const QString& key);

private:
    struct Asked {
        QString bundleID;
        QString appName;
    };

    AppIconProvider();
    DesktopEntries& entries();
    void startReading(const QString& key, const Asked& asked);
    void finish(quint64 generation, const QString& key, const std::optional<QImage>& image);
    void askAgain();

    DesktopEntries* entries_ = nullptr;
    QMetaObject::Connection entriesChanged_;
    quint64 generation_ = 0;  // reads started for other entries are not taken
    QHash<QString, QImage> icons_;
    QHash<QString, Asked> reading_;
    QHash<QString, Asked> unanswered_;  // asked again when the entries change
    QThreadPool reader_;                // last: waits for a read underway before the rest goes
};
