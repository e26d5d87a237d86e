#include "sensing/SoundEffects.h"

#include "foundation/AppResources.h"
#include "foundation/MediaModule.h"

#include <QFileInfo>

#include <memory>

QString SoundEffects::fileName(Cue cue)
{
    switch (cue) {
    case Cue::volume: return QStringLiteral("volume.wav");
    case Cue::lock: return QStringLiteral("lock.wav");
    case Cue::unlock: return QStringLiteral("AutoUnlock_Haptic.wav");
    case Cue::deviceConnect: return QStringLiteral("chime.wav");
    case Cue::uploadComplete: return QStringLiteral("UploadComplete.wav");
    case Cue::uploadError: return QStringLiteral("Notfi_Error.wav");
    case Cue::receivedMessage: return QStringLiteral("ReceivedMessage.wav");
    case Cue::trayCapture: return QStringLiteral("Plucky.wav");
    case Cue::lowBattery: return QStringLiteral("low-battery.wav");
    case Cue::lowPower: return QStringLiteral("low-power.wav");
    }
    return {};
}

ResourceSoundEffects::ResourceSoundEffects()
    : ResourceSoundEffects(locateIn(AppResources::candidateFolders()), multimediaSound)
{
}

ResourceSoundEffects::Locate ResourceSoundEffects::locateIn(const QStringList& folders)
{
    return [folders](Cue cue) {
        const QFileInfo file(fileName(cue));
        return AppResources::url(folders, file.completeBaseName(), file.suffix(), QStringLiteral("Sounds"));
    };
}

std::unique_ptr<CueSound> ResourceSoundEffects::multimediaSound(const QUrl& file)
{
    MediaModule* module = MediaModule::loaded();
    return module ? module->cueSound(file) : nullptr;
}

ResourceSoundEffects::ResourceSoundEffects(Locate locate, Load load)
    : locate_(std::move(locate))
    , load_(std::move(load))
{
}

ResourceSoundEffects::~ResourceSoundEffects() = default;

void ResourceSoundEffects::play(Cue cue)
{
    CueSound* sound = this->sound(cue);
    if (!sound) return;
    // The same sound serves every play of the cue: stopping it first restarts a cue that is
    // still sounding instead of the play being ignored.
    sound->stop();
    sound->play();
}

CueSound* ResourceSoundEffects::sound(Cue cue)
{
    auto found = sounds_.find(cue);
    if (found != sounds_.end()) {
        if (!found->second->failed()) return found->second.get();
        // Not a sound after all (or unreadable when it was loaded): look again, the file may
        // have been replaced since.
        sounds_.erase(found);
    }
    const std::optional<QUrl> file = locate_(cue);
    if (!file) return nullptr;
    std::unique_ptr<CueSound> sound = load_(*file);
    if (!sound) return nullptr;
    return sounds_.emplace(cue, std::move(sound)).first->second.get();
}
