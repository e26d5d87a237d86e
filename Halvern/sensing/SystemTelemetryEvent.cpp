#include "sensing/SystemTelemetryEvent.h"

#include <algorithm>
#include <cmath>

QString BatterySnapshot::statusText() const
{
    const QString percent = QString::number(std::lround(level * 100)) + u'%';
    if (isCharging) return percent + QStringLiteral(" \u00B7 charging");
    if (!timeRemaining || !std::isfinite(*timeRemaining) || *timeRemaining <= 0)
        return percent + QStringLiteral(" remaining");

    // Capped far beyond any battery's life, so that a wild estimate cannot overflow.
    const auto seconds = static_cast<long long>(std::min(*timeRemaining, 1e12));
    const long long hours = seconds / 3600;
    const long long minutes = seconds % 3600 / 60;
    const QString left =
        hours > 0 ? QStringLiteral("%1h %2m").arg(hours).arg(minutes) : QStringLiteral("%1m").arg(minutes);
    return percent + QStringLiteral(" \u00B7 ") + left + QStringLiteral(" remaining");
}
