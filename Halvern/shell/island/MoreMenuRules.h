#pragma once

#include "shell/kit/IslandMenu.h"

#include <vector>

// What the expanded island's ⋯ menu offers, apart from its button.

// What the expanded island's menu offers depends on.
struct MoreMenuState {
    bool playing = false;       // something plays (a playback rate above 0)
    bool hasEvents = false;     // the calendar has events
    bool hasMessages = false;   // the inbox holds notifications
    bool hasTrayItems = false;  // the tray holds items
    bool locked = false;        // the screen is locked
};

// The rows of the expanded island's menu: the activities to jump to (Home and Focus always,
// the others while they have something to show), Collapse, Settings… and Quit. While the
// screen is locked the island offers only what the lock screen may show: Now Playing (while
// something plays) and Collapse.
std::vector<IslandMenuRow> moreMenuRows(const MoreMenuState& state);
