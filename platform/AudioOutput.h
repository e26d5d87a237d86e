#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// The desktop's sound output as the island needs it: the default output's volume, mute and
// name, followed as they change, and set on request. Changes made here come back through
// `changed` like any other program's.
class AudioOutput : public QObject {
    Q_OBJECT
public:
    struct State {
        bool available = false;  // a sound server answers and has a default output
        double volume = 0.5;     // the output's average volume; 1.0 is its normal level, boosts go above
        bool muted = false;
        QString name;  // the output's description as the server gives it: any program can set it
        friend bool operator==(const State&, const State&) = default;
    };

    using QObject::QObject;
    ~AudioOutput() override = default;

    virtual State state() const = 0;
    // Sets the default output's volume (every channel to `volume` of normal) or its mute; false
    // when there is no output to set. Asynchronous: the new state arrives through `changed`.
    virtual bool setVolume(double volume) = 0;
    virtual bool setMuted(bool muted) = 0;

    // The PulseAudio (or PipeWire's PulseAudio) server of this session.
    static std::unique_ptr<AudioOutput> create();

signals:
    void changed(const AudioOutput::State& state);
};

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
