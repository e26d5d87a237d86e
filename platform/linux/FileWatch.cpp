#include "platform/linux/FileWatch.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(lcFileWatch, "com.ardwent.halvern.filewatch")

namespace {

constexpr std::uint32_t kAlwaysTold = IN_IGNORED | IN_UNMOUNT | IN_Q_OVERFLOW;
// The bits of a mask that name events (the rest are flags for adding).
constexpr std::uint32_t kEvents = IN_ALL_EVENTS;

}  // namespace

// The process's one inotify instance and the owners of each of its watches.
class FileWatchInstance final {
public:
    static FileWatchInstance* get() { return current_; }

    // The instance, opened now when it is not yet; null when none can be had.
    static FileWatchInstance* open()
    {
        if (current_) return current_;
        const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (!failureLogged_) {
                qCWarning(lcFileWatch).noquote()
                    << "Files and folders cannot be watched:" << std::strerror(error)
                    << (error == EMFILE ? "(the user's inotify instances, fs.inotify.max_user_instances, are all taken)"
                                        : "");
                failureLogged_ = true;
            }
            errno = error;
            return nullptr;
        }
        if (failureLogged_) qCInfo(lcFileWatch) << "Files and folders are watched again";
        failureLogged_ = false;
        current_ = new FileWatchInstance(fd);
        return current_;
    }

    // Closes the instance once no owner is left.
    static void release()
    {
        if (!current_ || !FileWatchInstance::owners().isEmpty()) return;
        if (current_->delivering_) {
            current_->closeWhenDone_ = true;
            return;
        }
        delete current_;
        current_ = nullptr;
    }

    static QList<FileWatch*>& owners()
    {
        static QList<FileWatch*> all;
        return all;
    }

    int add(FileWatch* owner, const QString& path, std::uint32_t mask)
    {
        const QByteArray name = QFile::encodeName(path);
        const int wd = inotify_add_watch(fd_, name.constData(), (mask & ~IN_ONESHOT) | IN_MASK_ADD);
        if (wd < 0) return -1;
        QList<FileWatch*>& owners = byWatch_[wd];
        if (!owners.contains(owner)) owners << owner;
        return wd;
    }

    // `owner` no longer wants `wd`: the kernel's watch goes with its last owner, else asks only
    // for what the others still want.
    void remove(FileWatch* owner, int wd)
    {
        const auto found = byWatch_.find(wd);
        if (found == byWatch_.end()) return;
        found->removeAll(owner);
        if (found->isEmpty()) {
            byWatch_.erase(found);
            inotify_rm_watch(fd_, wd);
            return;
        }
        std::uint32_t wanted = 0;
        for (const FileWatch* other : std::as_const(*found)) wanted |= other->watches_.value(wd).mask;
        const FileWatch* other = found->constFirst();
        const QByteArray name = QFile::encodeName(other->watches_.value(wd).path);
        // Without IN_MASK_ADD the kernel replaces the mask; a path that now leads elsewhere
        // gives another watch, which nobody wants.
        const int again = inotify_add_watch(fd_, name.constData(), wanted & ~IN_ONESHOT);
        if (again >= 0 && again != wd && !byWatch_.contains(again)) inotify_rm_watch(fd_, again);
    }

private:
    explicit FileWatchInstance(int fd)
        : fd_(fd)
        , notifier_(fd, QSocketNotifier::Read)
    {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { read(); });
    }

    ~FileWatchInstance() { ::close(fd_); }

    void read()
    {
        QHash<FileWatch*, QList<FileWatch::Event>> told;
        QList<FileWatch*> order;
        QList<int> ended;
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            if (length <= 0) break;
            for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += ssize_t(sizeof(inotify_event)) + event->len;
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                const auto tell = [&](FileWatch* owner, int watch) {
                    if (!told.contains(owner)) order << owner;
                    told[owner].append({watch, event->mask, name});
                };
                if (event->mask & IN_Q_OVERFLOW) {
                    for (FileWatch* owner : std::as_const(owners())) tell(owner, -1);
                    continue;
                }
                if (event->mask & IN_IGNORED) ended << event->wd;
                for (FileWatch* owner : byWatch_.value(event->wd)) {
                    const std::uint32_t wanted = owner->watches_.value(event->wd).mask & kEvents;
                    if ((event->mask & wanted) || (event->mask & kAlwaysTold)) tell(owner, event->wd);
                }
            }
        }
        delivering_ = true;
        for (FileWatch* owner : std::as_const(order)) {
            // An owner may end another (or itself) from its handler.
            if (!owners().contains(owner) || !owner->onEvents) continue;
            // A copy: the handler may end its own owner.
            const FileWatch::Handler handler = owner->onEvents;
            handler(told.value(owner));
        }
        delivering_ = false;
        // A watch the kernel ended is no one's any more; its owners were told, and could still
        // name its path while they were.
        for (int wd : std::as_const(ended)) {
            const QList<FileWatch*> holders = byWatch_.take(wd);
            for (FileWatch* owner : holders) owner->watches_.remove(wd);
        }
        if (closeWhenDone_) {
            closeWhenDone_ = false;
            release();
        }
    }

    static inline FileWatchInstance* current_ = nullptr;
    static inline bool failureLogged_ = false;

    int fd_;
    QSocketNotifier notifier_;
    QHash<int, QList<FileWatch*>> byWatch_;
    bool delivering_ = false;
    bool closeWhenDone_ = false;
};

FileWatch::FileWatch(QObject* parent)
    : QObject(parent)
{
    FileWatchInstance::owners() << this;
}

FileWatch::~FileWatch()
{
    clear();
    FileWatchInstance::owners().removeAll(this);
    FileWatchInstance::release();
}

int FileWatch::add(const QString& path, std::uint32_t mask)
{
    FileWatchInstance* instance = FileWatchInstance::open();
    if (!instance) {
        errno = EMFILE;
        return -1;
    }
    const int watch = instance->add(this, path, mask);
    if (watch < 0) return -1;
    Watched& watched = watches_[watch];
    if (watched.path.isEmpty()) watched.path = path;
    watched.mask |= mask;
    return watch;
}

void FileWatch::remove(int watch)
{
    if (!watches_.contains(watch)) return;
    watches_.remove(watch);
    if (FileWatchInstance* instance = FileWatchInstance::get()) instance->remove(this, watch);
}

void FileWatch::clear()
{
    const QList<int> watches = watches_.keys();
    for (int watch : watches) remove(watch);
}

bool FileWatch::isAvailable() { return FileWatchInstance::get() != nullptr; }

int FileWatch::processInstances()
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    const QStringList names = fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        char target[64] = {};
        const QByteArray link = QFile::encodeName(fds.filePath(name));
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        if (length > 0 && std::strcmp(target, "anon_inode:inotify") == 0) ++count;
    }
    return count;
}
