#pragma once

#include "platform/FileWatch.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

// File watches on the app's one inotify instance. The kernel gives each user a small number of
// instances (128 by default), shared by every program of the session; a busy desktop uses them
// up, so the app takes a single one, when the first watch is added, and every owner shares it.
// A path that several owners watch is one kernel watch whose mask covers all of theirs; each
// owner is told only of the events it asked for. The instance is closed when the last owner
// goes.
class InotifyFileWatch final : public FileWatch {
public:
    InotifyFileWatch();
    ~InotifyFileWatch() override;
    InotifyFileWatch(const InotifyFileWatch&) = delete;
    InotifyFileWatch& operator=(const InotifyFileWatch&) = delete;

    int add(const QString& path, Changes changes, Options options = {}) override;
    void remove(int watch) override;
    void clear() override;
    QString path(int watch) const override { return watches_.value(watch).path; }
    Changes changes(int watch) const override { return changesOf(watches_.value(watch).mask); }
    QList<int> watches() const override { return watches_.keys(); }
    // Whether the app's instance is had (it is taken by the first add of any owner).
    bool isAvailable() const override;

    // inotify's IN_* bits for changes and options, and the changes of an event's bits.
    static std::uint32_t maskOf(Changes changes, Options options = {});
    static Changes changesOf(std::uint32_t mask);

    // The number of inotify instances this process holds, its own and any library's.
    static int processInstances();

private:
    friend class FileWatchInstance;
    struct Watched {
        QString path;
        std::uint32_t mask = 0;
    };
    QHash<int, Watched> watches_;
};
