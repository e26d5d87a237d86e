#pragma once

#include "platform/MicrophoneAccess.h"

#include <memory>

class PulseAudioClient;

// Whether the session's sound server would let this process record: it serves us and offers a
// source that is no output's monitor. Followed through the process's PulseAudio client from
// creation on.
class PulseMicrophoneAccess final : public MicrophoneAccess {
    Q_OBJECT
public:
    explicit PulseMicrophoneAccess(QObject* parent = nullptr);
    ~PulseMicrophoneAccess() override;

    Microphone state() const override { return state_; }

private:
    class SourceWatcher;

    void setState(Microphone state);

    std::shared_ptr<PulseAudioClient> client_;
    std::unique_ptr<SourceWatcher> watcher_;
    Microphone state_ = Microphone::unknown;
};
