#pragma once

#include <QString>

// The island's short sound cues. The owner decides when a cue plays (and whether sound
// effects are on); playing a cue stops it first, so a cue that is still sounding restarts.
class SoundEffects {
public:
    enum class Cue {
        volume,
        lock,
        unlock,
        deviceConnect,
        uploadComplete,
        uploadError,
        receivedMessage,
        trayCapture,
        lowBattery,
        lowPower,
    };

    virtual ~SoundEffects() = default;
    virtual void play(Cue cue) = 0;

    // The cue's file in the resource folder "Sounds", such as "volume.wav".
    static QString fileName(Cue cue);
};

// A player that plays nothing: the app without a sound output.
class SilentSoundEffects final : public SoundEffects {
public:
    void play(Cue) override {}
};
