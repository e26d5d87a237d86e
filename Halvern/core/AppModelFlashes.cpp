// Flashes: the model raises them with their feedback; FlashBoard keeps their lifetimes.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"
#include "foundation/Haptics.h"
#include "sensing/SoundEffects.h"
#include "updates/UpdateService.h"

void AppModel::flashCapsLock(bool on)
{
    if (flashes_.raiseCapsLock(on)) Haptics::tap();
}

void AppModel::flashDND(bool on)
{
    if (flashes_.raiseDND(on)) Haptics::tap();
}

void AppModel::flashTrayCapture(const TrayItem& item)
{
    flashes_.raiseTrayCapture(item);
    if (settings_.captureSoundEnabled()) playCue(SoundEffects::Cue::trayCapture);
    Haptics::tap();
}

void AppModel::flashUpdate(const QString& version) { flashes_.raiseUpdate(version); }

void AppModel::wireFlashes()
{
    // Every flash that comes or goes may change what the resting island shows.
    connect(&flashes_, &FlashBoard::changed, this, [this] {
        emit flashesChanged();
        refreshCompactAccessory();
    });
    connect(&flashes_, &FlashBoard::updateSeen, this, [this] { services_.updates().markChipShown(); });
}

void AppModel::wireGreetings()
{
    greetings_.isDemoRunning = [this] { return demo_ && demo_->isRunning(); };
}
