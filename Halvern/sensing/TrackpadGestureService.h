#pragma once

#include "sensing/SwipeDetector.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

class Scheduler;
class TouchpadGestures;

// Opens the tray on a three-finger swipe down over the notch. The touchpads' frames go to the
// one SwipeDetector on whatever thread they come; a swipe it detects fires on a later turn of
// the scheduler, where `isEligible` decides whether it applies now. Without a touchpad layer,
// or where swipes cannot be followed, a started service stays stopped; a later `start()` tries
// again.
class TrackpadGestureService final : public QObject {
    Q_OBJECT

public:
    // `gestures` outlives the service; none means no swipe is ever seen. The scheduler's
    // `later` is called from the thread the frames come on.
    explicit TrackpadGestureService(Scheduler& scheduler, TouchpadGestures* gestures = nullptr,
                                    QObject* parent = nullptr);
    ~TrackpadGestureService() override;

    // Asked of each swipe down: whether it counts.
    std::function<bool()> isEligible = [] { return true; };

    void start();
    void stop();
    bool isRunning() const { return running_; }

    // Whether the desktop itself acts on three-finger vertical swipes, so both would respond
    // (GNOME Shell switches workspaces and opens the overview with them), given an
    // XDG_CURRENT_DESKTOP value: a list of names parted by ':' that names GNOME, and not
    // GNOME Flashback, whose window manager takes no swipes.
    static bool desktopOwnsVerticalSwipe(const QByteArray& currentDesktop);
    // The same for this session's desktop.
    bool systemOwnsVerticalSwipe() const { return desktopOwnsVerticalSwipe(currentDesktop); }
    // This session's $XDG_CURRENT_DESKTOP, read once.
    QByteArray currentDesktop = qgetenv("XDG_CURRENT_DESKTOP");

signals:
    // A swipe down for which `isEligible` answered true.
    void swipedDown();

private:
    void fire();

    Scheduler& scheduler_;
    std::unique_ptr<TouchpadGestures> absentGestures_;
    TouchpadGestures* gestures_;
    SwipeDetector detector_;
    bool running_ = false;
};
