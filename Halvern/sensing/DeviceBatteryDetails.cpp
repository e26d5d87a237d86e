#include "sensing/DeviceBatteryDetails.h"

#include <algorithm>

std::optional<double> DeviceBatteryDetails::ringFraction() const
{
    std::optional<int> percent;
    if (left && right) {
        percent = std::min(*left, *right);
    } else if (left || right) {
        percent = left ? left : right;
    } else {
        percent = single ? single : caseLevel;
    }
    if (!percent) return std::nullopt;
    return *percent / 100.0;
}
