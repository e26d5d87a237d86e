#pragma once

#include "shell/FrameTicker.h"
#include "support/AppModelHarness.h"

#include <QCoreApplication>

// Lets `seconds` pass on the harness's virtual clock one frame at a time, with Qt delivering
// what each frame posts (repaints, deferred deletions), as a screen would show them.
inline void passFrames(AppModelHarness& h, double seconds)
{
    for (double t = 0; t < seconds; t += FrameTicker::frameInterval) {
        h.advance(FrameTicker::frameInterval);
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
