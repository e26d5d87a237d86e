#include "sensing/PrivacyUseMonitor.h"

PrivacyUseMonitor::PrivacyUseMonitor(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void PrivacyUseMonitor::start() { running_ = true; }

void PrivacyUseMonitor::stop()
{
    running_ = false;
    publish(false, false);
}

void PrivacyUseMonitor::takeReading(bool camera, bool microphone)
{
    if (camera == cameraOn_ && microphone == microphoneOn_) return;
    publish(camera, microphone);
    if (onChange) onChange();
}

void PrivacyUseMonitor::publish(bool camera, bool microphone)
{
    cameraOn_ = camera;
    emit cameraOnChanged(cameraOn_);
    microphoneOn_ = microphone;
    emit microphoneOnChanged(microphoneOn_);
}
