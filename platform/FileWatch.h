#pragma once

#include <QFlags>
#include <QList>
#include <QString>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>

// One owner's watches on files and folders. The desktop tells of changes as they happen; an
// owner asks for the changes it wants of each path and is told of those alone, plus the few
// that come whatever was asked (a watch that ended, events that were lost).
//
// GUI thread only. The events the desktop reports together come to the owner in one call, in
// their order.
class FileWatch {
public:
    // What happened to a watched path or, in a watched folder, to one of its entries.
    enum class Change : std::uint32_t {
        created = 1u << 0,      // an entry came into the folder
        modified = 1u << 1,     // a file's contents were written to
        written = 1u << 2,      // a file opened for writing was closed
        closed = 1u << 3,       // a file opened without writing was closed
        opened = 1u << 4,       // a file was opened
        attributes = 1u << 5,   // owner, mode or times changed
        movedOut = 1u << 6,     // an entry was renamed away from the folder
        movedIn = 1u << 7,      // an entry was renamed into the folder
        deleted = 1u << 8,      // an entry was removed from the folder
        selfDeleted = 1u << 9,  // the watched path itself was removed
        selfMoved = 1u << 10,   // the watched path itself was renamed
        // Told whatever was asked:
        ended = 1u << 11,      // the watch ended: its path went, or it was removed
        unmounted = 1u << 12,  // the file system holding the path went
        overflow = 1u << 13,   // events were lost (the event names no watch: -1)
        // Said of the entry an event names:
        isFolder = 1u << 14,
    };
    Q_DECLARE_FLAGS(Changes, Change)

    // How a path is watched.
    enum class Option : std::uint32_t {
        onlyFolder = 1u << 0,  // fails (ENOTDIR) unless the path is a folder
        noFollow = 1u << 1,    // a symbolic link is watched itself, not what it leads to
    };
    Q_DECLARE_FLAGS(Options, Option)

    // A folder's entries coming, going, renamed or changing owner or mode, and the folder itself
    // going: the changes that say its listing changed.
    static constexpr Changes folderListing = Changes(Change::attributes) | Change::movedOut | Change::movedIn |
                                             Change::created | Change::deleted | Change::selfDeleted |
                                             Change::selfMoved;

    struct Event {
        int watch = -1;  // the id `add` returned; -1 for an overflow
        Changes changes;
        QString name;  // the entry's name inside a watched folder; empty for the path itself
    };
    using Handler = std::function<void(const QList<Event>&)>;

    virtual ~FileWatch() = default;

    // Watches `path` for `changes`. Returns the watch's id, or -1 with errno set: EMFILE when the
    // desktop has no watch to give, ENOSPC when the user's watches are used up, ENOENT, ENOTDIR
    // or EACCES for the path. A second add of the same file adds to the changes asked for and
    // returns the same id. The watch ends with `remove`, or when the file goes (an event with
    // `ended`).
    virtual int add(const QString& path, Changes changes, Options options = {}) = 0;
    virtual void remove(int watch) = 0;
    virtual void clear() = 0;

    // The path `watch` was added with; empty when it is not one of this owner's.
    virtual QString path(int watch) const = 0;
    // The changes this owner asked of `watch`; none when it is not one of this owner's.
    virtual Changes changes(int watch) const = 0;
    // This owner's watches: a watch that ended is left out once its owner was told.
    virtual QList<int> watches() const = 0;
    bool isEmpty() const { return watches().isEmpty(); }
    // Whether watches can be had now.
    virtual bool isAvailable() const = 0;

    // The events of one report for this owner's watches, in order.
    Handler onEvents;

    // The desktop's file watches: inotify, all the app's on one instance.
    static std::unique_ptr<FileWatch> create();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FileWatch::Changes)
Q_DECLARE_OPERATORS_FOR_FLAGS(FileWatch::Options)

// Where no file can be watched: every add fails as when the desktop has no watch to give.
class UnavailableFileWatch final : public FileWatch {
public:
    int add(const QString&, Changes, Options) override
    {
        errno = EMFILE;
        return -1;
    }
    void remove(int) override {}
    void clear() override {}
    QString path(int) const override { return {}; }
    Changes changes(int) const override { return {}; }
    QList<int> watches() const override { return {}; }
    bool isAvailable() const override { return false; }
};
