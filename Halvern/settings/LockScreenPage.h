#pragma once

#include <QString>

// The Lock Screen page: the lock chip, its weather, and where that weather is read.
namespace lockscreen {

// The location row's title: the pinned city, else "My location".
QString locationTitle(const QString& pinnedCity);
// The location row's help. Unpinned, it says this computer's location is unavailable only
// when the location service is missing or refused us.
QString locationHelp(bool pinned, bool locationUnavailable);
// The search's failure line.
QString lookupFailedText();

}  // namespace lockscreen
