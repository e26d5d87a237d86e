#pragma once

#include "foundation/MediaModule.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>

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

// Plays each cue from its file in the resource folder "Sounds". A cue's sound is loaded at its
// first play and kept, so the sound output is opened only when a cue first sounds, never at
// start-up. A cue whose file is missing, or did not load, stays silent and is looked for again
// at its next play.
class ResourceSoundEffects final : public SoundEffects {
public:
    // Where a cue's file is; none when it is missing.
    using Locate = std::function<std::optional<QUrl>(Cue)>;
    // A sound for a file; null when none can be made.
    using Load = std::function<std::unique_ptr<CueSound>(const QUrl&)>;

    // The app's resource folders, played through the desktop's sound output.
    ResourceSoundEffects();
    ResourceSoundEffects(Locate locate, Load load);
    // Cue files looked up in these resource folders, in order.
    static Locate locateIn(const QStringList& folders);
    // A sound played through Qt Multimedia in the media module, which the first one loads: the
    // sound output is opened when it is made. Null when the module cannot be loaded.
    static std::unique_ptr<CueSound> multimediaSound(const QUrl& file);
    ~ResourceSoundEffects() override;

    void play(Cue cue) override;

private:
    CueSound* sound(Cue cue);

    Locate locate_;
    Load load_;
    std::map<Cue, std::unique_ptr<CueSound>> sounds_;
};
