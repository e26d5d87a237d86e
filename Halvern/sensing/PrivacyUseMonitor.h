#pragma once

#include <QObject>

#include <functional>

class CaptureDeviceUse;

// Whether some camera and some microphone are in use by another program. Runs the desktop's
// device layer while started and takes each change it reports as a reading: nothing is polled.
class PrivacyUseMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool cameraOn READ cameraOn NOTIFY cameraOnChanged)
    Q_PROPERTY(bool microphoneOn READ microphoneOn NOTIFY microphoneOnChanged)

public:
    // `devices` outlives the monitor.
    explicit PrivacyUseMonitor(CaptureDeviceUse& devices, QObject* parent = nullptr);

    // Starts the devices and takes their reading at once; nothing while running.
    void start();
    // Stops the devices and clears both values, without `readingChanged`.
    void stop();
    bool isRunning() const { return running_; }

    bool cameraOn() const { return cameraOn_; }
    bool microphoneOn() const { return microphoneOn_; }

    // One reading: publishes both values and emits `readingChanged` when either differs. A reading
    // that comes while stopped (one a backend had queued before the stop) is dropped.
    void takeReading(bool camera, bool microphone);

signals:
    void cameraOnChanged(bool on);
    void microphoneOnChanged(bool on);
    // Once after a reading changed either value, both values already published.
    void readingChanged();

private:
    void publish(bool camera, bool microphone);
    void readDevices();

    CaptureDeviceUse& devices_;
    bool running_ = false;
    bool cameraOn_ = false;
    bool microphoneOn_ = false;
};
