#include "platform/AudioOutput.h"

#include "platform/pulse/PulseAudioClient.h"

namespace {

// The default output of the session's PulseAudio server, through the process's one client.
class PulseAudioOutput final : public AudioOutput {
public:
    explicit PulseAudioOutput(std::shared_ptr<PulseAudioClient> client)
        : client_(std::move(client))
    {
        connect(client_.get(), &PulseAudioClient::defaultSinkChanged, this,
                [this](const std::optional<PulseAudioClient::Sink>& sink) { emit changed(stateOf(sink)); });
    }

    State state() const override { return stateOf(client_->defaultSink()); }
    bool setVolume(double volume) override { return client_->setDefaultSinkVolume(volume); }
    bool setMuted(bool muted) override { return client_->setDefaultSinkMuted(muted); }

private:
    // No server, or a server without an output: the fixed values of an output that is not there.
    static State stateOf(const std::optional<PulseAudioClient::Sink>& sink)
    {
        if (!sink) return State{};
        return State{true, sink->volume, sink->muted, sink->description};
    }

    std::shared_ptr<PulseAudioClient> client_;
};

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::create()
{
    return std::make_unique<PulseAudioOutput>(PulseAudioClient::shared());
}
