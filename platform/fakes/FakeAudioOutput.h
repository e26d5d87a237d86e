#pragma once

#include "platform/AudioOutput.h"

// An output the test plays: it reports what the test sets, and what the app asked for.
class FakeAudioOutput final : public AudioOutput {
public:
    using AudioOutput::AudioOutput;

    State state() const override { return state_; }
    bool setVolume(double volume) override
    {
        if (!state_.available) return false;
        requestedVolumes.push_back(volume);
        return true;
    }
    bool setMuted(bool muted) override
    {
        if (!state_.available) return false;
        requestedMutes.push_back(muted);
        return true;
    }

    // The server's new state, reported as it would be.
    void report(const State& state)
    {
        state_ = state;
        emit changed(state_);
    }

    std::vector<double> requestedVolumes;
    std::vector<bool> requestedMutes;

private:
    State state_;
};
