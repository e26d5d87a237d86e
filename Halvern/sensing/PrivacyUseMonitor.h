#pragma once

#include <QObject>

#include <functional>

class Scheduler;

// Whether some camera and some microphone are in use anywhere on the machine, by any
// process. The device poll is not built yet: a backend (or a test) hands in readings.
class PrivacyUseMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool cameraOn READ cameraOn NOTIFY cameraOnChanged)
    Q_PROPERTY(bool microphoneOn READ microphoneOn NOTIFY microphoneOnChanged)

public:
    explicit PrivacyUseMonitor(Scheduler& scheduler, QObject* parent = nullptr);

    // Called once after a reading changed either value, both values already published.
    std::function<void()> onChange;

    // Nothing while running.
    void start();
    // Also clears both values, without `onChange`.
    void stop();
    bool isRunning() const { return running_; }

    bool cameraOn() const { return cameraOn_; }
    bool microphoneOn() const { return microphoneOn_; }

    // One poll's reading: publishes both values and calls `onChange` when either differs.
    void takeReading(bool camera, bool microphone);

signals:
    void cameraOnChanged(bool on);
    void microphoneOnChanged(bool on);

private:
    void publish(bool camera, bool microphone);

    Scheduler& scheduler_;  // for the 0.75 s device poll
    bool running_ = false;
    bool cameraOn_ = false;
    bool microphoneOn_ = false;
};
