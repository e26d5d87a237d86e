#pragma once

#include "platform/DoNotDisturbSource.h"
#include "sensing/OnOffMonitor.h"

// Tells when Do Not Disturb is switched on or off. The state it reads at start is its silent
// baseline; the source reports changes as the desktop makes them, so nothing is polled.
class FocusModeMonitor final : public OnOffMonitor {
public:
    explicit FocusModeMonitor(DoNotDisturbSource* source, QObject* parent = nullptr)
        : OnOffMonitor(source, parent)
    {
    }
};
