#include "settings/TrayPageRules.h"

#include <cmath>

QString quickRevealChipText(double seconds)
{
    const double whole = std::isfinite(seconds) ? std::trunc(seconds) : 0;
    return QStringLiteral("%1s").arg(static_cast<long long>(whole));
}

QString trayItemCountText(qsizetype count) { return QStringLiteral("%1 items").arg(count); }

QString driveStatusText(bool isConnected, const CloudShareService::Phase& phase)
{
    if (isConnected) return QStringLiteral("Connected");
    if (phase.kind == CloudShareService::Phase::Kind::connecting) return QStringLiteral("Waiting for browser sign-in…");
    return QStringLiteral("Not connected");
}
