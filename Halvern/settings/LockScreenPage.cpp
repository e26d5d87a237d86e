#include "settings/LockScreenPage.h"

namespace lockscreen {

QString locationTitle(const QString& pinnedCity)
{
    return pinnedCity.isEmpty() ? QStringLiteral("My location") : pinnedCity;
}

QString locationHelp(bool pinned, bool locationUnavailable)
{
    if (pinned) return QStringLiteral("Weather is pinned to this city, no location access needed.");
    if (locationUnavailable)
        return QStringLiteral(
            "This computer's location is unavailable: the desktop has no location service, or it "
            "refused. Pick a city below to pin the weather to it.");
    return QStringLiteral("Weather follows this computer. Pick a city below to pin it instead.");
}

QString lookupFailedText()
{
    return QStringLiteral("Couldn't find that city right now. Check your connection and try again.");
}

}  // namespace lockscreen
