#pragma once

#include <QObject>

#include <functional>

class Scheduler;

// Tells when a Focus (Do Not Disturb) mode is switched on or off. The state it reads at
// start is its silent baseline. The desktop backend is not built yet: a running monitor
// reports nothing.
class FocusModeMonitor final : public QObject {
    Q_OBJECT

public:
    explicit FocusModeMonitor(Scheduler& scheduler, QObject* parent = nullptr);

    // Called with the new state on a change after the baseline.
    std::function<void(bool on)> onChange;

    // Nothing while running.
    void start();
    void stop();
    bool isRunning() const { return running_; }

private:
    Scheduler& scheduler_;  // for the 2 s poll
    bool running_ = false;
};
