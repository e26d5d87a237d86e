#pragma once

#include <QObject>
#include <QString>

#include <memory>

class PulseMicrophoneUse;
class VideoNodeUse;

// Whether programs other than this one use a camera or a microphone right now, followed as it
// changes while started. Stopped, it watches nothing and reads both as unused.
class CaptureDeviceUse : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CaptureDeviceUse() override = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool cameraInUse() const = 0;
    virtual bool microphoneInUse() const = 0;

    // The video nodes in /dev and the session's sound server.
    static std::unique_ptr<CaptureDeviceUse> create();

signals:
    // Either value changed; read both.
    void changed();
};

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
    std::unique_ptr<PulseMicrophoneUse> microphone_;
};

// Nothing is ever in use.
class UnavailableCaptureDeviceUse final : public CaptureDeviceUse {
public:
    using CaptureDeviceUse::CaptureDeviceUse;
    void start() override {}
    void stop() override {}
    bool cameraInUse() const override { return false; }
    bool microphoneInUse() const override { return false; }
};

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
