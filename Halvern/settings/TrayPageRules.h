#pragma once

#include "tray/CloudShareService.h"

#include <QString>

// The chip of the quick-reveal "Window" slider: whole seconds, truncated, and "s" ("20s").
QString quickRevealChipText(double seconds);
// The tray's item count, "3 items" (also "1 items", as the count reads everywhere).
QString trayItemCountText(qsizetype count);
// The Drive row's state: "Connected" wins over a sign-in still waiting.
QString driveStatusText(bool isConnected, const CloudShareService::Phase& phase);
