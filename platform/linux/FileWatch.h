#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <sys/inotify.h>

#include <cstdint>
#include <functional>

// One owner's watches on files and folders, all on the app's one inotify instance. The kernel
// gives each user a small number of instances (128 by default), shared by every program of the
// session; a busy desktop uses them up, so the app takes a single one, when the first watch is
// added, and every FileWatch shares it. A path that several owners watch is one kernel watch
// whose mask covers all of theirs; each owner is told only of the events it asked for. The
// instance is closed when the last FileWatch goes.
//
// GUI thread only. The events of one read come to each owner in one call, in their order.
class FileWatch final : public QObject {
public:
    struct Event {
        int watch = -1;          // the id `add` returned; -1 for an overflow of the kernel's queue
        std::uint32_t mask = 0;  // inotify's IN_* bits
        QString name;            // the entry's name inside a watched folder; empty for the path itself
    };
    using Handler = std::function<void(const QList<Event>&)>;

    // A folder's entries coming, going, renamed or changing owner or mode, and the folder itself
    // going: the events that say its listing changed.
    static constexpr std::uint32_t folderListing =
        IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

    explicit FileWatch(QObject* parent = nullptr);
    ~FileWatch() override;

    // Watches `path` for `mask` (inotify's IN_* events, with IN_ONLYDIR, IN_DONT_FOLLOW or
    // IN_EXCL_UNLINK as it needs; IN_ONESHOT is not supported). Returns the watch's id, or -1
    // with errno set: EMFILE when no instance could be had, ENOSPC when the user's watches are
    // used up, ENOENT, ENOTDIR or EACCES for the path. A second add of the same file adds to the
    // events asked for and returns the same id. The watch ends with `remove`, or when the file
    // goes (an event with IN_IGNORED).
    int add(const QString& path, std::uint32_t mask);
    void remove(int watch);
    void clear();

    // The path `watch` was added with; empty when it is not one of this owner's.
    QString path(int watch) const { return watches_.value(watch).path; }
    // The events (and flags) this owner asked of `watch`; 0 when it is not one of this owner's.
    std::uint32_t mask(int watch) const { return watches_.value(watch).mask; }
    // This owner's watches: a watch the kernel ended is left out once its owners were told.
    QList<int> watches() const { return watches_.keys(); }
    bool isEmpty() const { return watches_.isEmpty(); }

    // Whether the app's instance is had (it is taken by the first add of any owner).
    static bool isAvailable();
    // The number of inotify instances this process holds, its own and any library's.
    static int processInstances();

    // The events of one read for this owner's watches, in order. IN_IGNORED, IN_UNMOUNT and
    // IN_Q_OVERFLOW come whatever the mask.
    Handler onEvents;

private:
    friend class FileWatchInstance;
    struct Watched {
        QString path;
        std::uint32_t mask = 0;
    };
    QHash<int, Watched> watches_;
};
