#include "sensing/TrackpadGestureService.h"

TrackpadGestureService::TrackpadGestureService(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void TrackpadGestureService::start() { running_ = true; }

void TrackpadGestureService::stop() { running_ = false; }
