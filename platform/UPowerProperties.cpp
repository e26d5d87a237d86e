#include "platform/UPowerProperties.h"

#include "platform/TypedValue.h"

#include <algorithm>
#include <cmath>

namespace {

// UPower's device Type and State values that matter here.
constexpr uint kTypeBattery = 2;
constexpr uint kStateCharging = 1;

}  // namespace

namespace UPowerProperties {

PowerSource::State read(const QVariantMap& display, const QVariantMap& daemon)
{
    const std::optional<uint> type = dbus::typed<uint>(display, "Type");
    const std::optional<bool> present = dbus::typed<bool>(display, "IsPresent");
    const std::optional<double> percentage = dbus::typed<double>(display, "Percentage");
    const std::optional<uint> state = dbus::typed<uint>(display, "State");
    const std::optional<bool> onBattery = dbus::typed<bool>(daemon, "OnBattery");
    if (type != kTypeBattery || present != true || !percentage || !std::isfinite(*percentage) || !state || !onBattery)
        return {};

    PowerSource::State result;
    result.hasBattery = true;
    result.level = std::clamp(*percentage / 100.0, 0.0, 1.0);
    result.isCharging = *state == kStateCharging;
    result.isPluggedIn = !*onBattery;
    // UPower gives 0 while it has no estimate yet (and while charging).
    if (const std::optional<qlonglong> seconds = dbus::typed<qlonglong>(display, "TimeToEmpty"))
        result.timeToEmpty = *seconds > 0 ? static_cast<double>(*seconds) : 0.0;
    return result;
}

}  // namespace UPowerProperties
