#pragma once

#include "platform/DesktopPermissions.h"

#include <QObject>

#include <memory>

class PulseAudioClient;

// Whether the session's sound server would let this process record: it serves us and offers a
// source that is no output's monitor. Followed through the process's PulseAudio client from
// creation on.
class PulseMicrophoneAccess final : public QObject {
    Q_OBJECT
public:
    using Microphone = DesktopPermissions::Microphone;

    explicit PulseMicrophoneAccess(QObject* parent = nullptr);
    ~PulseMicrophoneAccess() override;

    Microphone state() const { return state_; }

signals:
    void stateChanged(DesktopPermissions::Microphone state);

private:
    class SourceWatcher;

    void setState(Microphone state);

    std::shared_ptr<PulseAudioClient> client_;
    std::unique_ptr<SourceWatcher> watcher_;
    Microphone state_ = Microphone::unknown;
};
