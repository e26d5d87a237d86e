#include "platform/linux/VideoNodeUse.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(lcVideoNodes, "com.ardwent.halvern.videonodes")

namespace {

constexpr FileWatch::Changes kFolderEvents =
    FileWatch::Change::created | FileWatch::Change::deleted | FileWatch::Change::movedOut | FileWatch::Change::movedIn;
constexpr FileWatch::Changes kNodeEvents =
    FileWatch::Change::opened | FileWatch::Change::written | FileWatch::Change::closed;

// video0, video12: the capture nodes; not video-foo or a bare "video".
bool isVideoNode(const char* name)
{
    if (std::strncmp(name, "video", 5) != 0 || name[5] == '\0') return false;
    for (const char* c = name + 5; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    return true;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

bool isNumber(const char* name)
{
    if (!*name) return false;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    return true;
}

}  // namespace

VideoNodeUse::VideoNodeUse(QString folder, QObject* parent)
    : QObject(parent)
    , folder_(std::move(folder))
{
}

VideoNodeUse::~VideoNodeUse() { stop(); }

bool VideoNodeUse::start()
{
    if (running_) return true;
    // /proc shows the descriptors' targets with symbolic links resolved.
    canonicalFolder_ = QFileInfo(folder_).canonicalFilePath().toLocal8Bit();
    errno = ENOENT;
    if (!canonicalFolder_.isEmpty())
        folderWatch_ =
            watch_.add(QString::fromLocal8Bit(canonicalFolder_), kFolderEvents, FileWatch::Option::onlyFolder);
    if (folderWatch_ < 0) {
        if (!failureLogged_) {
            qCWarning(lcVideoNodes).noquote()
                << "Cameras in use are not followed: cannot watch" << folder_ << "-" << std::strerror(errno);
            failureLogged_ = true;
        }
        stop();
        return false;
    }
    running_ = true;
    watch_.onEvents = [this](const QList<FileWatch::Event>& events) { readEvents(events); };
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(kOpenSettleMs);
    connect(settle_, &QTimer::timeout, this, &VideoNodeUse::scan);
    refreshNodes();
    scan();
    return true;
}

void VideoNodeUse::stop()
{
    delete settle_;
    settle_ = nullptr;
    watch_.clear();
    running_ = false;
    folderWatch_ = -1;
    nodeWatches_.clear();
    setInUse(false);
}

void VideoNodeUse::readEvents(const QList<FileWatch::Event>& events)
{
    bool nodesChanged = false;
    bool opened = false;
    bool any = false;
    for (const FileWatch::Event& event : events) {
        if (event.watch < 0) {
            nodesChanged = any = true;  // events were lost: look afresh
        } else if (event.watch == folderWatch_) {
            if (!event.name.isEmpty() && isVideoNode(QFile::encodeName(event.name).constData()))
                nodesChanged = any = true;
        } else if (event.changes.testFlag(FileWatch::Change::ended)) {
            nodeWatches_.erase(event.watch);
        } else if (event.changes & kNodeEvents) {
            any = true;
            if (event.changes.testFlag(FileWatch::Change::opened)) opened = true;
        }
    }
    if (!any) return;
    if (nodesChanged) refreshNodes();
    scan();
    // The opener's descriptor may not be in its table yet: once more, shortly.
    if (opened && !inUse_) settle_->start();
}

void VideoNodeUse::refreshNodes()
{
    std::set<QByteArray> present;
    if (const Dir dir{opendir(canonicalFolder_.constData())}) {
        while (const dirent* entry = readdir(dir.get())) {
            if (isVideoNode(entry->d_name)) present.insert(canonicalFolder_ + '/' + entry->d_name);
        }
    }
    for (auto it = nodeWatches_.begin(); it != nodeWatches_.end();) {
        if (present.count(it->second)) {
            ++it;
        } else {
            watch_.remove(it->first);
            it = nodeWatches_.erase(it);
        }
    }
    for (const QByteArray& node : present) {
        // A node this user may not read cannot be watched; its users go unseen until another
        // node's event or the folder's prompts a look.
        const int watch = watch_.add(QString::fromLocal8Bit(node), kNodeEvents);
        if (watch >= 0) nodeWatches_[watch] = node;
    }
}

void VideoNodeUse::scan()
{
    if (!running_) return;
    std::set<QByteArray> nodes;
    for (const auto& [watch, node] : nodeWatches_) nodes.insert(node);
    setInUse(!nodes.empty() && heldByOtherProcess("/proc", nodes, getpid()));
}

void VideoNodeUse::setInUse(bool inUse)
{
    if (inUse == inUse_) return;
    inUse_ = inUse;
    emit inUseChanged(inUse_);
}

bool VideoNodeUse::heldByOtherProcess(const QByteArray& procRoot, const std::set<QByteArray>& nodes, pid_t self)
{
    const Dir processes{opendir(procRoot.constData())};
    if (!processes) return false;
    const QByteArray ownName = QByteArray::number(self);
    char target[4096];
    while (const dirent* process = readdir(processes.get())) {
        if (!isNumber(process->d_name) || ownName == process->d_name) continue;
        const QByteArray fdFolder = procRoot + '/' + process->d_name + "/fd";
        // Another user's process, or one that ended meanwhile.
        const Dir descriptors{opendir(fdFolder.constData())};
        if (!descriptors) continue;
        while (const dirent* descriptor = readdir(descriptors.get())) {
            if (!isNumber(descriptor->d_name)) continue;
            const QByteArray link = fdFolder + '/' + descriptor->d_name;
            const ssize_t length = readlink(link.constData(), target, sizeof target);
            if (length <= 0 || size_t(length) >= sizeof target) continue;
            if (nodes.count(QByteArray(target, length))) return true;
        }
    }
    return false;
}
