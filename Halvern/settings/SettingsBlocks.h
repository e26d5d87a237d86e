#pragma once

// The blocks every settings page is built from, and the bindings they take.
#include "settings/ActionRow.h"
#include "settings/SettingsBinding.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsIconTile.h"
#include "settings/SettingsRow.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"
#include "settings/SliderRow.h"
#include "settings/TilePicker.h"
#include "settings/ToggleRow.h"
#include "settings/ValueChip.h"
