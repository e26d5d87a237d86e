#include "sensing/TrackpadGestureService.h"

#include "foundation/Scheduler.h"
#include "platform/DesktopNames.h"
#include "platform/TouchpadGestures.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcNotchSwipe, "com.ardwent.halvern.trackpad")

TrackpadGestureService::TrackpadGestureService(Scheduler& scheduler, TouchpadGestures* gestures, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , absentGestures_(gestures ? nullptr : std::make_unique<UnavailableTouchpadGestures>())
    , gestures_(gestures ? gestures : absentGestures_.get())
    , detector_(scheduler.clock())
{
}

TrackpadGestureService::~TrackpadGestureService() { stop(); }

void TrackpadGestureService::start()
{
    if (running_) return;
    detector_.reset();
    // May run on another thread: it touches only the detector, and hands a swipe to the
    // scheduler, which runs `fire` on ours.
    gestures_->setFrameHandler([this, self = QPointer<TrackpadGestureService>(this)](const TouchpadFrame& frame) {
        if (!detector_.feed(frame)) return;
        scheduler_.later([self] {
            if (self) self->fire();
        });
    });
    if (!gestures_->watch()) {
        gestures_->setFrameHandler({});
        return;
    }
    running_ = true;
    qCInfo(lcNotchSwipe) << "notch swipe watching the touchpads";
}

void TrackpadGestureService::stop()
{
    if (!running_) return;
    gestures_->unwatch();
    gestures_->setFrameHandler({});
    detector_.reset();
    running_ = false;
}

void TrackpadGestureService::fire()
{
    // A swipe detected just before a stop is dropped with it.
    if (!running_ || !isEligible()) return;
    qCInfo(lcNotchSwipe) << "notch swipe down";
    emit swipedDown();
}

bool TrackpadGestureService::desktopOwnsVerticalSwipe(const QByteArray& currentDesktop)
{
    // GNOME Flashback names GNOME too, but runs no GNOME Shell.
    return currentDesktopNames(currentDesktop, "GNOME") && !currentDesktopNames(currentDesktop, "GNOME-Flashback");
}
