#pragma once

#include "platform/linux/InotifyFileWatch.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <sys/types.h>

#include <map>
#include <set>

class QTimer;

// Whether a process other than this one holds a video capture node (`video<N>` in the folder,
// /dev outside tests) open. inotify says when a node is opened or closed and when nodes come
// and go; each such batch prompts one look through the open files of the processes this user
// may see (/proc/<pid>/fd). The nodes themselves are never opened.
class VideoNodeUse final : public QObject {
    Q_OBJECT
public:
    // How long after an open that found no holder the processes are looked through once more:
    // inotify reports an open before the opener's descriptor is in its table.
    static constexpr int kOpenSettleMs = 100;

    explicit VideoNodeUse(QString folder = QStringLiteral("/dev"), QObject* parent = nullptr);
    ~VideoNodeUse() override;

    // False (logged once) when inotify cannot watch the folder; nothing then reads as in use.
    bool start();
    void stop();
    bool inUse() const { return inUse_; }

    // Whether a process in `procRoot` other than `self` has one of `nodes` (full paths) open.
    // Processes and descriptors that cannot be read, or vanish meanwhile, are skipped.
    static bool heldByOtherProcess(const QByteArray& procRoot, const std::set<QByteArray>& nodes, pid_t self);

signals:
    void inUseChanged(bool inUse);

private:
    void readEvents(const QList<FileWatch::Event>& events);
    void refreshNodes();
    void scan();
    void setInUse(bool inUse);

    QString folder_;
    QByteArray canonicalFolder_;
    InotifyFileWatch watch_;
    bool running_ = false;
    int folderWatch_ = -1;
    QTimer* settle_ = nullptr;
    std::map<int, QByteArray> nodeWatches_;  // watch descriptor → the node's full path
    bool inUse_ = false;
    bool failureLogged_ = false;
};
