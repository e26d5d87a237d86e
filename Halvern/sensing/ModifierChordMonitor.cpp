#include "sensing/ModifierChordMonitor.h"

#include "foundation/Scheduler.h"
#include "platform/ModifierKeySource.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChord, "com.ardwent.halvern.chord")

bool ChordStateMachine::flagsChanged(Modifiers held, double now)
{
    const bool none = !held.control && !held.option && !held.other;
    if (held.other) {
        poisoned = true;
        disarm();
        return false;
    }
    if (poisoned) {
        if (none) poisoned = false;
        return false;
    }
    if (held.control && held.option) {
        armed = true;
        armedAt = now;
        return false;
    }
    if (none && armed) {
        const bool inTime = armedAt && now - *armedAt <= kReleaseWindow;
        disarm();
        return inTime;
    }
    return false;
}

void ChordStateMachine::disarm()
{
    armed = false;
    armedAt.reset();
}

ModifierChordMonitor::ModifierChordMonitor(Scheduler& scheduler, ModifierKeySource* keys, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , keys_(keys)
{
}

bool ModifierChordMonitor::hearsEveryWindow() const { return keys_ && keys_->hearsEveryWindow(); }

void ModifierChordMonitor::start()
{
    if (running_) return;
    running_ = true;
    if (!keys_) return;
    connect(keys_, &ModifierKeySource::changed, this, [this](HeldModifierKeys held) {
        modifiersChanged({held.control, held.option, held.other});
    });
    connect(keys_, &ModifierKeySource::interrupted, this, [this] { machine_.disarm(); });
    const bool watching = keys_->watch();
    qCInfo(lcChord) << "chord monitor starting, keys followed:" << watching;
}

void ModifierChordMonitor::modifiersChanged(ChordStateMachine::Modifiers held)
{
    if (!machine_.flagsChanged(held, scheduler_.now())) return;
    qCInfo(lcChord) << "chord fired";
    emit chordCompleted();
}
