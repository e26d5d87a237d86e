#pragma once

#include <QObject>

#include <memory>

class PulseAudioClient;

// Whether another program records from a microphone: a recording stream (source output) of
// another client, not corked, on a source that is no output's monitor. Followed through the
// process's PulseAudio client while started; nothing is in use while no server answers.
class PulseMicrophoneUse final : public QObject {
    Q_OBJECT
public:
    explicit PulseMicrophoneUse(QObject* parent = nullptr);
    ~PulseMicrophoneUse() override;

    void start();
    void stop();
    bool inUse() const { return inUse_; }

signals:
    void inUseChanged(bool inUse);

private:
    class StreamWatcher;

    void apply(int generation, bool inUse);
    void setInUse(bool inUse);

    std::shared_ptr<PulseAudioClient> client_;
    std::unique_ptr<StreamWatcher> watcher_;
    // Counts the starts: a reading queued by an earlier run is dropped.
    int generation_ = 0;
    bool inUse_ = false;
};
