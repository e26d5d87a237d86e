#include "sensing/PrivacyUseMonitor.h"

#include "platform/CaptureDeviceUse.h"

PrivacyUseMonitor::PrivacyUseMonitor(CaptureDeviceUse& devices, QObject* parent)
    : QObject(parent)
    , devices_(devices)
{
    connect(&devices_, &CaptureDeviceUse::changed, this, &PrivacyUseMonitor::readDevices);
}

void PrivacyUseMonitor::start()
{
    if (running_) return;
    running_ = true;
    devices_.start();
    readDevices();
}

void PrivacyUseMonitor::stop()
{
    running_ = false;
    devices_.stop();
    publish(false, false);
}

void PrivacyUseMonitor::readDevices() { takeReading(devices_.cameraInUse(), devices_.microphoneInUse()); }

void PrivacyUseMonitor::takeReading(bool camera, bool microphone)
{
    if (!running_) return;
    if (camera == cameraOn_ && microphone == microphoneOn_) return;
    publish(camera, microphone);
    emit readingChanged();
}

void PrivacyUseMonitor::publish(bool camera, bool microphone)
{
    cameraOn_ = camera;
    emit cameraOnChanged(cameraOn_);
    microphoneOn_ = microphone;
    emit microphoneOnChanged(microphoneOn_);
}
