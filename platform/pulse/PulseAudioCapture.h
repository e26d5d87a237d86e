#pragma once

#include "platform/AudioCapture.h"

#include <memory>

class PulseAudioClient;

// The default source of the sound server, recorded through the process's PulseAudio client: a
// record stream made when the connection is ready, its samples cut into buffers and measured
// on the client's thread, each buffer then queued to this object's thread.
class PulseAudioCapture final : public AudioCapture {
    Q_OBJECT
public:
    explicit PulseAudioCapture(QObject* parent = nullptr);
    ~PulseAudioCapture() override;

    void start(int sampleRate, int framesPerBuffer) override;
    void stop() override;
    bool isRunning() const override { return stream_ != nullptr; }

private:
    class Stream;

    std::shared_ptr<PulseAudioClient> client_;
    std::unique_ptr<Stream> stream_;
    quint64 generation_ = 0;
};
