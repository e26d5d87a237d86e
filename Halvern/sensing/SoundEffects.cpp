#include "sensing/SoundEffects.h"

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
