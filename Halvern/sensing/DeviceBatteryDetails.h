#pragma once

#include <optional>

// The charge of an accessory, in whole percent as the device reports it (not clamped).
struct DeviceBatteryDetails {
    std::optional<int> left;       // left earbud
    std::optional<int> caseLevel;  // charging case
    std::optional<int> right;      // right earbud
    std::optional<int> single;     // a device with one battery
    std::optional<int> productID;

    // The fraction the device ring shows: the lower earbud when any earbud is known, else
    // the single battery, else the case; none when nothing is known.
    std::optional<double> ringFraction() const;

    bool operator==(const DeviceBatteryDetails&) const = default;
};
