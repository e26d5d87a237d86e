#include "sensing/ModifierChordMonitor.h"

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

ModifierChordMonitor::ModifierChordMonitor(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void ModifierChordMonitor::start() { running_ = true; }
