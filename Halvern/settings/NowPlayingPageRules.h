#pragma once

#include "foundation/AppSettings.h"

#include <QString>
#include <QStringView>

// The "Idle island" tiles of the Now Playing page: "agent" or "media".
QString ambientSelection(AmbientPreference preference);
// "media" is the music; "agent" and any other id the agent.
AmbientPreference ambientPreferenceForTile(QStringView tileID);
// The card is shown only while an agent can stay in the resting island at all: skins, agent
// skins and background agents all on.
bool showsIdleIslandCard(const AppSettings& settings);
