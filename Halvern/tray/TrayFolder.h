#pragma once

#include "tray/TrayItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// The tray's folder on disk: "index.json" and the "blobs" folder of image items, private to the
// user (the folders 0700, the files 0600).
//
// Saving: each save is a snapshot with a generation number, written by one writer thread
// through UserFile::write (a failed write logs and leaves the previous index whole). The writer takes only the newest
// snapshot waiting and never writes one older than what it has written, so an earlier save can never land after a later
// one.
//
// Loading: an index that cannot be read or decoded is moved aside as
// "index.json.rejected-<UTC time>" and the tray starts empty; the user's file is never written
// over. When it cannot be moved aside, nothing is saved at all; nor when the path names no
// regular file (a FIFO, a device, a link that loops), which is left as it is.
class TrayFolder final {
public:
    explicit TrayFolder(QString folder);
    // Writes what is still waiting, then ends the writer.
    ~TrayFolder();
    TrayFolder(const TrayFolder&) = delete;
    TrayFolder& operator=(const TrayFolder&) = delete;

    const QString& folder() const { return folder_; }
    QString indexPath() const;
    QString blobFolder() const;

    // The items kept from the index, newest first (possibly none). Once, at start.
    QList<TrayItem> load();
    // False while a rejected index could not be moved aside.
    bool canSave() const { return canSave_; }

    // Hands an encoded index to the writer and returns at once.
    void save(QByteArray encoded);
    // Returns when every snapshot handed over so far is on disk (or failed).
    void waitForWrites();
    // The generation of the last snapshot written to disk; 0 before the first.
    std::uint64_t writtenGeneration() const;

    // Image blobs: "<blobs>/<ID>.png", the id in upper-case hyphenated form.
    QString blobPath(const QUuid& id) const;
    // Writes an image's bytes as its blob before the item exists; the path, or none on failure.
    std::optional<QString> writeBlob(const QUuid& id, const QByteArray& png) const;
    // Deletes the item's blob: only an image whose path is, after resolving links, exactly the
    // blob of its own id. Paths pointing anywhere else (another folder, "..", a link out of the
    // folder) are left alone, whatever the index says.
    void deleteBlob(const TrayItem& item) const;

    // Tests: runs on the writer thread before each snapshot is written, with its generation.
    std::function<void(std::uint64_t generation)> beforeWrite;

private:
    struct Snapshot {
        std::uint64_t generation = 0;
        QByteArray bytes;
    };
    void run();
    void write(const Snapshot& snapshot);

    QString folder_;
    bool canSave_ = true;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Snapshot> waiting_;
    std::uint64_t lastGeneration_ = 0;     // handed over
    std::uint64_t writtenGeneration_ = 0;  // on disk or failed
    bool writing_ = false;
    bool ending_ = false;
    std::thread writer_;
};
