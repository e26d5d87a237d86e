#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

// One cue's sound, loaded from its file and kept for reuse.
class CueSound {
public:
    virtual ~CueSound() = default;
    virtual void stop() = 0;
    virtual void play() = 0;
    // Whether the file turned out not to be a sound it can play (found out after loading).
    virtual bool failed() const = 0;
};

// A clip playing silently, starting over at its end, for as long as it lives.
class ClipPlayer {
public:
    virtual ~ClipPlayer() = default;
    virtual QUrl source() const = 0;
    // Why the clip does not play; empty while nothing went wrong.
    virtual QString errorString() const = 0;
};

// What plays the sound cues and the device clips: Qt Multimedia, which only the media module
// (lumeva-media, a library of our own) links. The app loads the module with its first cue or
// clip, so that Qt Multimedia and the sound server's libraries under it come into no launch.
class MediaModule {
public:
    // Takes each frame of a clip, on the thread that made the player.
    using Frames = std::function<void(const QImage& frame)>;

    virtual ~MediaModule() = default;

    // A cue's sound from `file`; the sound output opens when it is made.
    virtual std::unique_ptr<CueSound> cueSound(const QUrl& file) = 0;
    // Starts playing the clip `file`, without sound and without opening a sound device.
    virtual std::unique_ptr<ClipPlayer> playClip(const QString& file, Frames frames) = 0;

    // The module of this process, loaded at the first call from the first of candidates() that
    // has it. Null when none can be loaded, which is said once, as a warning with the reasons.
    static MediaModule* loaded();
    // Where the module is looked for: the file LUMEVA_MEDIA_MODULE names; else beside the program,
    // then in "../lib/lumeva" from the program's folder (an installation).
    static QStringList candidates();
    // The module loaded from the first of `files` that holds one; null, with the reasons logged,
    // when none does. A module once loaded stays for the process.
    static MediaModule* load(const QStringList& files);
};

// The module's one entry point, by this name: `MediaModule* lumevaMediaModule()`, with C linkage.
inline constexpr char kMediaModuleEntry[] = "lumevaMediaModule";
