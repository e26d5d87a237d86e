#include "shell/tray/UploadRules.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

QString uploadPercentText(double fraction)
{
    const double percent = fraction * 100;
    const qint64 whole = std::isfinite(percent) ? std::llround(std::clamp(percent, 0.0, 100.0)) : 0;
    const QLocale locale;
    return locale.toString(whole) + locale.percent();
}
