#include "platform/PositionSource.h"

#include <cmath>

std::optional<GeoPosition> GeoPosition::from(double latitude, double longitude, std::optional<double> accuracyMeters)
{
    // The comparisons are false for NaN, so it fails them too.
    if (!(latitude >= -90 && latitude <= 90) || !(longitude >= -180 && longitude <= 180)) return std::nullopt;
    if (accuracyMeters && !(std::isfinite(*accuracyMeters) && *accuracyMeters >= 0)) accuracyMeters.reset();
    return GeoPosition{latitude, longitude, accuracyMeters};
}

void UnavailablePositionSource::locate(QObject*, Located done) { done(std::nullopt); }
