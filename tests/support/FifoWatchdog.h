#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Guards a test that must not wait on the FIFO at `path`: should the code under test still be
// stuck after `patience`, a writer opens the FIFO and closes it again, so the reader gets its end
// of file and the test goes on to fail on its timing instead of hanging the run.
class FifoWatchdog {
public:
    explicit FifoWatchdog(QString path, std::chrono::milliseconds patience = std::chrono::seconds(5))
        : path_(QFile::encodeName(path))
        , thread_([this, patience] {
            std::unique_lock lock(mutex_);
            if (ended_.wait_for(lock, patience, [this] { return done_; })) return;
            lock.unlock();
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        })
    {
    }
    ~FifoWatchdog()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

private:
    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};
