#include "shell/kit/IslandLabelRules.h"

#include <algorithm>
#include <cmath>

std::vector<bool> NumericRoll::changed(const QString& from, const QString& to)
{
    std::vector<bool> result(std::size_t(to.size()), true);
    for (qsizetype i = 1; i <= std::min(from.size(), to.size()); ++i)
        result[std::size_t(to.size() - i)] = from[from.size() - i] != to[to.size() - i];
    return result;
}

QString percentText(std::optional<double> level)
{
    const double percent = level.value_or(0) * 100;
    // llround takes halves away from zero; a level that is no number reads 0.
    const long long whole = std::isfinite(percent) ? std::llround(percent) : 0;
    return QStringLiteral("%1%").arg(whole);
}
