#include "platform/CaptureDeviceUse.h"
#include "platform/linux/LinuxCaptureDeviceUse.h"

#include "platform/MicrophoneUse.h"
#include "platform/linux/VideoNodeUse.h"

std::unique_ptr<CaptureDeviceUse> CaptureDeviceUse::create() { return std::make_unique<LinuxCaptureDeviceUse>(); }

LinuxCaptureDeviceUse::LinuxCaptureDeviceUse(const QString& videoFolder, QObject* parent)
    : CaptureDeviceUse(parent)
    , camera_(std::make_unique<VideoNodeUse>(videoFolder))
    , microphone_(MicrophoneUse::create())
{
    connect(camera_.get(), &VideoNodeUse::inUseChanged, this, &CaptureDeviceUse::changed);
    connect(microphone_.get(), &MicrophoneUse::inUseChanged, this, &CaptureDeviceUse::changed);
}

LinuxCaptureDeviceUse::~LinuxCaptureDeviceUse() = default;

void LinuxCaptureDeviceUse::start()
{
    camera_->start();
    microphone_->start();
}

void LinuxCaptureDeviceUse::stop()
{
    camera_->stop();
    microphone_->stop();
}

bool LinuxCaptureDeviceUse::cameraInUse() const { return camera_->inUse(); }
bool LinuxCaptureDeviceUse::microphoneInUse() const { return microphone_->inUse(); }
