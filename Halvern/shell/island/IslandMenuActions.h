#pragma once

#include "shell/kit/IslandMenu.h"

class AppModel;

// The island menus' actions on the model: its moves, and the hooks the app fills in, read when
// an item is chosen.
IslandMenuActions islandMenuActions(AppModel& model);
