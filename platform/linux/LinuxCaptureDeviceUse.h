#pragma once

#include "platform/CaptureDeviceUse.h"

class MicrophoneUse;
class VideoNodeUse;

// The video nodes in `videoFolder` (/dev outside tests) and the sound server's recording streams.
class LinuxCaptureDeviceUse final : public CaptureDeviceUse {
    Q_OBJECT
public:
    explicit LinuxCaptureDeviceUse(const QString& videoFolder = QStringLiteral("/dev"), QObject* parent = nullptr);
    ~LinuxCaptureDeviceUse() override;

    void start() override;
    void stop() override;
    bool cameraInUse() const override;
    bool microphoneInUse() const override;

private:
    std::unique_ptr<VideoNodeUse> camera_;
    std::unique_ptr<MicrophoneUse> microphone_;
};
