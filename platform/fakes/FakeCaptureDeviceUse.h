#pragma once

#include "platform/CaptureDeviceUse.h"

// Devices the test plays; what it reports reaches the owner whether started or not, as a late
// report from a real backend would.
class FakeCaptureDeviceUse final : public CaptureDeviceUse {
public:
    using CaptureDeviceUse::CaptureDeviceUse;
    void start() override { running = true; }
    void stop() override { running = false; }
    bool cameraInUse() const override { return camera_; }
    bool microphoneInUse() const override { return microphone_; }
    void report(bool camera, bool microphone)
    {
        camera_ = camera;
        microphone_ = microphone;
        emit changed();
    }

    bool running = false;

private:
    bool camera_ = false;
    bool microphone_ = false;
};
