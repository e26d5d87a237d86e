#include "foundation/ByteCountText.h"

#include <QCoreApplication>
#include <QLocale>

#include <array>
#include <cmath>

namespace {

QString byteLocalised(const char* text) { return QCoreApplication::translate("CompactAccessoryViews", text); }

}  // namespace

QString byteCountText(std::int64_t bytes)
{
    const QLocale locale;
    if (bytes < 1000)
        return (bytes == 1 ? byteLocalised("%1 byte") : byteLocalised("%1 bytes")).arg(locale.toString(qint64(bytes)));
    struct Unit {
        const char* name;
        int decimals;
    };
    static constexpr std::array<Unit, 5> units{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}}};
    double value = double(bytes) / 1000;
    std::size_t unit = 0;
    // Move up a unit when the value would round to 1000 of this one.
    while (unit + 1 < units.size() &&
           std::round(value * std::pow(10, units[unit].decimals)) >= 1000 * std::pow(10, units[unit].decimals)) {
        value /= 1000;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(locale.toString(value, 'f', units[unit].decimals),
                                       byteLocalised(units[unit].name));
}
