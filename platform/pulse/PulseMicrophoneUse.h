#pragma once

#include "platform/MicrophoneUse.h"

#include <memory>

class PulseAudioClient;

// Whether another program records from a microphone: a recording stream (source output) of
// another client, not corked, on a source that is no output's monitor. Followed through the
// process's PulseAudio client while started; nothing is in use while no server answers.
class PulseMicrophoneUse final : public MicrophoneUse {
    Q_OBJECT
public:
    explicit PulseMicrophoneUse(QObject* parent = nullptr);
    ~PulseMicrophoneUse() override;

    void start() override;
    void stop() override;
    bool inUse() const override { return inUse_; }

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
