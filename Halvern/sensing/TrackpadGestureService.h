#pragma once

#include <QObject>

#include <functional>

class Scheduler;

// Opens the tray on a three-finger swipe down over the notch. The multitouch backend is not
// available on this desktop: a running service reports nothing.
class TrackpadGestureService final : public QObject {
    Q_OBJECT

public:
    explicit TrackpadGestureService(Scheduler& scheduler, QObject* parent = nullptr);

    // Called after a swipe for which `isEligible` answered true.
    std::function<void()> onSwipeDown = [] {};
    std::function<bool()> isEligible = [] { return true; };

    // Nothing while running.
    void start();
    void stop();
    bool isRunning() const { return running_; }

    // Whether the desktop itself acts on three-finger vertical swipes; no desktop setting is
    // read here, so it never does.
    static bool systemOwnsVerticalSwipe() { return false; }

private:
    Scheduler& scheduler_;  // a detected swipe fires on a later turn
    bool running_ = false;
};
