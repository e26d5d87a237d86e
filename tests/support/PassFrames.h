#pragma once

#include "shell/kit/FrameTicker.h"
#include "support/AppModelHarness.h"

#include <QCoreApplication>
#include <QTime>

#include <algorithm>

// Lets `seconds` pass on a virtual clock one frame at a time, with Qt delivering what each
// frame posts (repaints, deferred deletions), as a screen would show them.
inline void passFrames(VirtualScheduler& scheduler, double seconds)
{
    for (double t = 0; t < seconds; t += FrameTicker::frameInterval) {
        scheduler.advance(FrameTicker::frameInterval);
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The same on the harness's clock.
inline void passFrames(AppModelHarness& h, double seconds) { passFrames(h.scheduler, seconds); }

// Moves the virtual wall clock to a second before the next minute at once, then lets two
// seconds pass frame by frame, so that the change of minute is drawn and the few seconds a
// test then passes see no clock on screen change.
inline void passToNextMinute(AppModelHarness& h)
{
    const QTime time = h.scheduler.clock().wallNow().toLocalTime().time();
    h.advance(std::max(0.0, 59 - time.second() - time.msec() / 1000.0));
    passFrames(h, 2);
}
