#pragma once

#include "foundation/Scheduler.h"
#include "tray/CapturedItems.h"
#include "tray/TrayItem.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class QMimeData;
class TrayFolder;

// The tray: everything copied, captured or dropped, newest first, kept in the tray folder (the
// index and the image blobs). A store made without a folder keeps its items in memory only.
//
// The index is read on a worker once `load()` is called; until its items have joined the tray,
// what is captured meanwhile stays in front of them and no save is written, so that a save can
// never stand for the index without what it held.
//
// Every change requests a save, written 0.4 s after the last request of a burst; a pending save
// is written at once by `flushPendingSave()` (stop, quit) and when the store goes.
class TrayStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<TrayItem> items READ items NOTIFY itemsChanged)

public:
    static constexpr int maxItems = 60;
    static constexpr double persistDelay = 0.4;
    // The product site whose change log the demo's link item shows.
    static constexpr auto productSite = "https://lumeva.app";

    explicit TrayStore(Scheduler& scheduler, QObject* parent = nullptr);
    // Keeps the tray in `folder` (made private to the user); `load()` reads what it holds.
    TrayStore(Scheduler& scheduler, const QString& folder, QObject* parent = nullptr);
    ~TrayStore() override;

    // The tray's usual folder: "Halvern/Tray" in the user's data folder.
    static QString defaultFolder();

    const QList<TrayItem>& items() const { return items_; }
    void setItems(QList<TrayItem> items);

    // The tray folder; none for a store in memory.
    TrayFolder* folder() const { return folder_.get(); }

    // Reads the folder's index on a worker; its items join the tray on this thread on a later
    // turn, behind what was captured meanwhile (an entry repeating one of those goes), and
    // `itemsChanged` tells of them. Once per store; nothing for a store in memory.
    void load();
    // Whether the index is being read: `load()` was called and its items have not joined yet.
    bool isLoading() const { return reading_.valid(); }
    // Whether the index's items have joined the tray (always for a store in memory).
    bool isLoaded() const { return !folder_ || loaded_; }
    // Reads the index if no read has started, waits for the read and takes its items in now.
    void waitForLoad();

    // Puts data on the clipboard, taking it over; the desktop's clipboard unless set.
    std::function<void(std::unique_ptr<QMimeData>)> putOnClipboard;
    // Hands a URL to the desktop's default handler; QDesktopServices unless set.
    std::function<void(const QUrl&)> openUrl;

    // The clipboard monitor.
    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return monitoring_; }

    // Adds existing local files as file items so that the first file ends up in front. Files
    // already in the tray and locations where nothing exists are skipped; only the item
    // inserted first (the last addable file of the list the cap keeps) is reported. Of a list
    // longer than the cap, only the front files that the tray can keep are looked at on disk.
    void addFiles(const QList<QUrl>& files);
    // Adds a screenshot or a screen recording that exists and is not yet held for that kind;
    // returns the item added.
    std::optional<TrayItem> captureScreenCapture(const QUrl& file, TrayItemKind kind);

    // The one entry point of captures: a new item goes to the front (then the cap applies);
    // a repeat of a text, link, colour or file item moves the existing entry to the front,
    // keeping its identity. Returns the item now at the front, or none when nothing changed,
    // also when the cap took the new item away at once (every other item pinned): its blob
    // is deleted then. While the demo shows its sample items, captures go to the real list.
    std::optional<TrayItem> insert(TrayItem item);

    // A copied image already in the tray (by `contentHash`) moves to the front, taking the
    // source app's parts that are known; its capture time stays and nothing is reported.
    // Returns whether there was one.
    bool moveImageToFront(const QString& contentHash, const CaptureSource& source);
    // Gives the item `id` the words recognised in its image; false when the item is gone.
    bool setRecognizedText(const QUuid& id, const QString& text);

    void remove(const TrayItem& item);
    void togglePin(const TrayItem& item);
    void clear();

    // Gives items back through the clipboard, marked as the tray's own.
    void copyBack(const TrayItem& item);
    void copyTogether(const QList<TrayItem>& items);
    // Texts and colours are copied; links (http and https only) and files are opened.
    void open(const TrayItem& item);

    // The demo: shows the sample items, keeping the real ones aside (a second call keeps the
    // first backup) and saving nothing meanwhile; `endPreview()` puts the real items back,
    // with what was captured meanwhile.
    void injectPreview();
    void endPreview();
    bool isShowingPreview() const { return demoBackup_.has_value(); }
    // The bundle identifier of a demo app by its name.
    static std::optional<QString> sourceBundleID(const std::optional<QString>& appName);

    // The icon of an item's source app; a found icon is kept for the process, a miss is asked
    // again next time.
    static std::optional<QImage> sourceIconStatic(const std::optional<QString>& bundleID);

    // Asks for a save `persistDelay` seconds after the last request.
    void schedulePersist();
    // Encodes the items and hands them to the writer at once (nothing while the demo runs).
    void persistNow();
    // Writes a pending save now and waits until every save is on disk.
    void flushPendingSave();
    bool hasPendingSave() const { return persistTask_.isActive() || saveAfterLoad_; }
    // The wall time given to new captures.
    QDateTime now() const { return scheduler_.clock().wallNow(); }

signals:
    void itemsChanged(const QList<TrayItem>& items);
    // Once per capture that produced an item (the clipboard's too), with the item now at the front.
    void captured(const TrayItem& item);

private:
    // Puts the index's items behind what the tray holds now.
    void takeLoaded();
    bool holds(TrayItemKind kind, const QString& path) const;
    // Where the demo's sample screenshot and recording are said to be; none without a folder.
    std::optional<QString> sampleFile(const QString& name) const;
    // Applies the cap to `list`; returns the items it removed.
    QList<TrayItem> trim(QList<TrayItem>& list) const;
    void deleteBlob(const TrayItem& item) const;
    void put(std::unique_ptr<QMimeData> data);
    void trim();

    Scheduler& scheduler_;
    std::unique_ptr<TrayFolder> folder_;
    QList<TrayItem> items_;
    std::optional<QList<TrayItem>> demoBackup_;
    bool capturedDuringPreview_ = false;
    TaskHandle persistTask_;
    // The index being read on its worker.
    std::future<QList<TrayItem>> reading_;
    bool loaded_ = false;
    // A save was asked for before the index's items had joined: it is written once they have.
    bool saveAfterLoad_ = false;
    bool monitoring_ = false;
    // While files are added together, their insertions are announced once at the end.
    bool batching_ = false;
    bool changedInBatch_ = false;
};
