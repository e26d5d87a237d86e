#include "settings/NowPlayingPageRules.h"

QString ambientSelection(AmbientPreference preference)
{
    return preference == AmbientPreference::media ? QStringLiteral("media") : QStringLiteral("agent");
}

AmbientPreference ambientPreferenceForTile(QStringView tileID)
{
    return tileID == u"media" ? AmbientPreference::media : AmbientPreference::agent;
}

bool showsIdleIslandCard(const AppSettings& settings)
{
    return settings.skinsEnabled() && settings.agentSkinsEnabled() && settings.agentBackgroundEnabled();
}
