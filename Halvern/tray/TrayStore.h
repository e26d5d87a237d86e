#pragma once

#include "foundation/Scheduler.h"
#include "tray/CapturedItems.h"
#include "tray/TrayItem.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

// The tray: everything copied, captured or dropped, newest first. For now the items live in
// memory only; the index file, the image blobs and the clipboard poll come with their
// backends.
class TrayStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<TrayItem> items READ items NOTIFY itemsChanged)

public:
    static constexpr int maxItems = 60;

    explicit TrayStore(Scheduler& scheduler, QObject* parent = nullptr);

    const QList<TrayItem>& items() const { return items_; }
    void setItems(QList<TrayItem> items);

    // Called once per capture that produced an item, with the item now at the front.
    std::function<void(const TrayItem&)> onCapture;

    // The clipboard monitor.
    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const { return monitoring_; }

    // Adds existing local files as file items so that the first file ends up in front. Files
    // already in the tray and locations where nothing exists are skipped; only the item
    // inserted first (the last addable file of the list) is reported.
    void addFiles(const QList<QUrl>& files);
    // Adds a screenshot or a screen recording that exists and is not yet held for that kind;
    // returns the item added.
    std::optional<TrayItem> captureScreenCapture(const QUrl& file, TrayItemKind kind);

    // The one entry point of captures: a new item goes to the front (then the cap applies);
    // a repeat of a text, link, colour or file item moves the existing entry to the front,
    // keeping its identity. Returns the item now at the front, or none when nothing changed.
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

    // The wall time given to new captures.
    QDateTime now() const { return scheduler_.clock().wallNow(); }

signals:
    void itemsChanged(const QList<TrayItem>& items);

private:
    bool holds(TrayItemKind kind, const QString& path) const;
    void trim();

    Scheduler& scheduler_;
    QList<TrayItem> items_;
    bool monitoring_ = false;
};
