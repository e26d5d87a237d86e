#pragma once

#include "sensing/DeviceBatteryDetails.h"

#include <QString>

#include <functional>
#include <optional>

class Scheduler;

// Reads the charge of a connected Bluetooth accessory by its display name. The answer may
// take seconds; it always arrives later, on the main thread, and is none when the device is
// not found or the read fails. Whoever captures objects in `done` guards them, since the
// caller may be gone by then.
class BluetoothBatteryReader {
public:
    using Completion = std::function<void(std::optional<DeviceBatteryDetails>)>;

    virtual ~BluetoothBatteryReader() = default;
    virtual void fetch(const QString& deviceName, Completion done) = 0;
};

// The reader on a system that cannot tell accessory charge: every answer is none.
class UnavailableBluetoothBatteryReader final : public BluetoothBatteryReader {
public:
    explicit UnavailableBluetoothBatteryReader(Scheduler& scheduler)
        : scheduler_(scheduler)
    {
    }
    void fetch(const QString& deviceName, Completion done) override;

private:
    Scheduler& scheduler_;
};
