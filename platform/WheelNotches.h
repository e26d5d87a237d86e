#pragma once

#include <QObject>
#include <QPointF>
#include <QtGui/qwindowdefs.h>

#include <memory>

class QInputDevice;

// One notch of a stepped wheel turned over one of this application's windows, as the window
// system reports it.
struct WheelNotch {
    WId window = 0;
    QPointF position;  // in the window, in device pixels
    int steps = 0;     // +1 rolled away from the user (the content scrolls up), -1 towards
    quint64 timeMs = 0;
    Qt::KeyboardModifiers modifiers;
    const QInputDevice* device = nullptr;  // the wheel's own device, where Qt knows it
};

// The notches of stepped wheels over this application's windows, one report each. On X11 they
// are the wheel's buttons 4 and 5, which the X server sends for every notch (emulated from the
// scroll valuators where a device has them). Qt makes its wheel events of those valuators
// instead, reading each as a running total per device and taking the total afresh when the
// pointer's device changes: through XWayland, whose pointer changes device between a motion and
// a notch, the first notch only moves Qt's baseline, and a total that moved unseen counts in
// Qt's next wheel event, maybe the wrong way. Qt also takes XWayland's pointer for a touchpad.
// Reports come on the GUI thread.
class WheelNotches : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WheelNotches() override = default;

    // Whether notches are reported at all in this session.
    virtual bool isAvailable() const = 0;
    // Whether the notches of `device` (null: unknown) are reported: then they, not Qt's wheel
    // events, say how its wheel turned.
    virtual bool reportsWheelOf(const QInputDevice* device) const = 0;

    // The buttons Qt's X connection reads, in an X11 session (XWayland's included); else none.
    static std::unique_ptr<WheelNotches> create();

signals:
    void notched(const WheelNotch& notch);
};

// Not an X11 session: Qt's wheel events are all there is.
class UnavailableWheelNotches final : public WheelNotches {
public:
    using WheelNotches::WheelNotches;
    bool isAvailable() const override { return false; }
    bool reportsWheelOf(const QInputDevice*) const override { return false; }
};
