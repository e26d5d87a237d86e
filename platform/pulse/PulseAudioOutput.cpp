#include "platform/AudioOutput.h"

#include "platform/pulse/PulseAudioClient.h"

namespace {

// The default output of the session's PulseAudio server, through the process's one client. The
// client is taken when the output is first read or set, by the services that run after the
// island's first frame, so that making the output starts no thread and loads no libpulse.
class PulseAudioOutput final : public AudioOutput {
public:
    State state() const override { return stateOf(client().defaultSink()); }
    bool setVolume(double volume) override { return client().setDefaultSinkVolume(volume); }
    bool setMuted(bool muted) override { return client().setDefaultSinkMuted(muted); }

private:
    // No server, or a server without an output: the fixed values of an output that is not there.
    static State stateOf(const std::optional<PulseAudioClient::Sink>& sink)
    {
        if (!sink) return State{};
        return State{true, sink->volume, sink->muted, sink->description};
    }

    // Reading the output is what starts following it: the taking is the object's own business,
    // not a change of its state.
    PulseAudioClient& client() const
    {
        if (!client_) {
            auto* self = const_cast<PulseAudioOutput*>(this);
            client_ = PulseAudioClient::shared();
            connect(client_.get(), &PulseAudioClient::defaultSinkChanged, self,
                    [self](const std::optional<PulseAudioClient::Sink>& sink) { emit self->changed(stateOf(sink)); });
        }
        return *client_;
    }

    mutable std::shared_ptr<PulseAudioClient> client_;
};

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::create() { return std::make_unique<PulseAudioOutput>(); }
