#pragma once

#include <QObject>
#include <QString>

#include <memory>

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

// Nothing is ever in use.
class UnavailableCaptureDeviceUse final : public CaptureDeviceUse {
public:
    using CaptureDeviceUse::CaptureDeviceUse;
    void start() override {}
    void stop() override {}
    bool cameraInUse() const override { return false; }
    bool microphoneInUse() const override { return false; }
};
