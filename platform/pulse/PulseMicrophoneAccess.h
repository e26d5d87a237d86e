#pragma once

#include "platform/MicrophoneAccess.h"

#include <memory>

class PulseAudioClient;

// Whether the session's sound server would let this process record: it serves us and offers a
// source that is no output's monitor. Followed through the process's PulseAudio client from the
// first reading on, so that making it starts no thread and loads no libpulse.
class PulseMicrophoneAccess final : public MicrophoneAccess {
    Q_OBJECT
public:
    explicit PulseMicrophoneAccess(QObject* parent = nullptr);
    ~PulseMicrophoneAccess() override;

    Microphone state() const override;

private:
    class SourceWatcher;

    void follow();
    void setState(Microphone state);

    std::shared_ptr<PulseAudioClient> client_;
    std::unique_ptr<SourceWatcher> watcher_;
    Microphone state_ = Microphone::unknown;
};
