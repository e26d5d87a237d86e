#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// The desktop's sound output as the island needs it: the default output's volume, mute and
// name, followed as they change, and set on request. Changes made here come back through
// `changed` like any other program's. The output is followed from its first reading or setting
// on: until the sound server answers it reads as not available, and `changed` says when it does.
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

// No sound server: nothing to show, nothing to set.
class UnavailableAudioOutput final : public AudioOutput {
public:
    using AudioOutput::AudioOutput;
    State state() const override { return {}; }
    bool setVolume(double) override { return false; }
    bool setMuted(bool) override { return false; }
};
