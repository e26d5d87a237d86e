#include "platform/linux/InotifyFileWatch.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcFileWatch, "com.ardwent.halvern.filewatch")

namespace {

constexpr std::uint32_t kAlwaysTold = IN_IGNORED | IN_UNMOUNT | IN_Q_OVERFLOW;
// The bits of a mask that name events (the rest are flags for adding).
constexpr std::uint32_t kEvents = IN_ALL_EVENTS;

// Each change and the inotify bits that tell of it.
constexpr std::pair<FileWatch::Change, std::uint32_t> kBits[] = {
    {FileWatch::Change::created, IN_CREATE},      {FileWatch::Change::modified, IN_MODIFY},
    {FileWatch::Change::written, IN_CLOSE_WRITE}, {FileWatch::Change::closed, IN_CLOSE_NOWRITE},
    {FileWatch::Change::opened, IN_OPEN},         {FileWatch::Change::attributes, IN_ATTRIB},
    {FileWatch::Change::movedOut, IN_MOVED_FROM}, {FileWatch::Change::movedIn, IN_MOVED_TO},
    {FileWatch::Change::deleted, IN_DELETE},      {FileWatch::Change::selfDeleted, IN_DELETE_SELF},
    {FileWatch::Change::selfMoved, IN_MOVE_SELF}, {FileWatch::Change::ended, IN_IGNORED},
    {FileWatch::Change::unmounted, IN_UNMOUNT},   {FileWatch::Change::overflow, IN_Q_OVERFLOW},
    {FileWatch::Change::isFolder, IN_ISDIR},
};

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

    static QList<InotifyFileWatch*>& owners()
    {
        static QList<InotifyFileWatch*> all;
        return all;
    }

    int add(InotifyFileWatch* owner, const QString& path, std::uint32_t mask)
    {
        const QByteArray name = QFile::encodeName(path);
        const int wd = inotify_add_watch(fd_, name.constData(), (mask & ~IN_ONESHOT) | IN_MASK_ADD);
        if (wd < 0) return -1;
        QList<InotifyFileWatch*>& owners = byWatch_[wd];
        if (!owners.contains(owner)) owners << owner;
        return wd;
    }

    // `owner` no longer wants `wd`: the kernel's watch goes with its last owner, else asks only
    // for what the others still want.
    void remove(InotifyFileWatch* owner, int wd)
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
        for (const InotifyFileWatch* other : std::as_const(*found)) wanted |= other->watches_.value(wd).mask;
        const InotifyFileWatch* other = found->constFirst();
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
        QHash<InotifyFileWatch*, QList<FileWatch::Event>> told;
        QList<InotifyFileWatch*> order;
        QList<int> ended;
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            if (length <= 0) break;
            for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                offset += ssize_t(sizeof(inotify_event)) + event->len;
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                const auto tell = [&](InotifyFileWatch* owner, int watch) {
                    if (!told.contains(owner)) order << owner;
                    told[owner].append({watch, InotifyFileWatch::changesOf(event->mask), name});
                };
                if (event->mask & IN_Q_OVERFLOW) {
                    for (InotifyFileWatch* owner : std::as_const(owners())) tell(owner, -1);
                    continue;
                }
                if (event->mask & IN_IGNORED) ended << event->wd;
                for (InotifyFileWatch* owner : byWatch_.value(event->wd)) {
                    const std::uint32_t wanted = owner->watches_.value(event->wd).mask & kEvents;
                    if ((event->mask & wanted) || (event->mask & kAlwaysTold)) tell(owner, event->wd);
                }
            }
        }
        delivering_ = true;
        for (InotifyFileWatch* owner : std::as_const(order)) {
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
            const QList<InotifyFileWatch*> holders = byWatch_.take(wd);
            for (InotifyFileWatch* owner : holders) owner->watches_.remove(wd);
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
    QHash<int, QList<InotifyFileWatch*>> byWatch_;
    bool delivering_ = false;
    bool closeWhenDone_ = false;
};

std::unique_ptr<FileWatch> FileWatch::create() { return std::make_unique<InotifyFileWatch>(); }

InotifyFileWatch::InotifyFileWatch() { FileWatchInstance::owners() << this; }

InotifyFileWatch::~InotifyFileWatch()
{
    clear();
    FileWatchInstance::owners().removeAll(this);
    FileWatchInstance::release();
}

int InotifyFileWatch::add(const QString& path, Changes changes, Options options)
{
    const std::uint32_t mask = maskOf(changes, options);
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

void InotifyFileWatch::remove(int watch)
{
    if (!watches_.contains(watch)) return;
    watches_.remove(watch);
    if (FileWatchInstance* instance = FileWatchInstance::get()) instance->remove(this, watch);
}

void InotifyFileWatch::clear()
{
    const QList<int> watches = watches_.keys();
    for (int watch : watches) remove(watch);
}

bool InotifyFileWatch::isAvailable() const { return FileWatchInstance::get() != nullptr; }

std::uint32_t InotifyFileWatch::maskOf(Changes changes, Options options)
{
    std::uint32_t mask = 0;
    for (const auto& [change, bits] : kBits)
        if (changes.testFlag(change)) mask |= bits;
    mask &= kEvents;  // what comes whatever was asked is not asked for
    if (options.testFlag(Option::onlyFolder)) mask |= IN_ONLYDIR;
    if (options.testFlag(Option::noFollow)) mask |= IN_DONT_FOLLOW;
    return mask;
}

FileWatch::Changes InotifyFileWatch::changesOf(std::uint32_t mask)
{
    Changes changes;
    for (const auto& [change, bits] : kBits)
        if (mask & bits) changes |= change;
    return changes;
}

int InotifyFileWatch::processInstances()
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
