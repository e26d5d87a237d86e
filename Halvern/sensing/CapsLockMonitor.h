#pragma once

#include <QObject>

#include <functional>

class Scheduler;

// Reports every change of the Caps Lock state; the state at start is read silently. The
// keyboard backend is not built yet: a running monitor reports nothing.
class CapsLockMonitor final : public QObject {
    Q_OBJECT

public:
    explicit CapsLockMonitor(Scheduler& scheduler, QObject* parent = nullptr);

    // Called with the new state on every change.
    std::function<void(bool on)> onChange;

    // Nothing while running.
    void start();
    void stop();
    bool isRunning() const { return running_; }

private:
    Scheduler& scheduler_;  // for the 0.3 s poll
    bool running_ = false;
};
