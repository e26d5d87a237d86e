#pragma once

#include "sensing/DeviceBatteryDetails.h"

#include <QString>

#include <functional>
#include <optional>

class BluetoothDevices;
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

    // Whether a device the system lists as `listed` is the one wanted by the display name
    // `wanted`: the same name ignoring case, or, for a wanted name of six characters or more,
    // one that contains it ("Studio Buds" finds "Office Studio Buds", "Buds" only "Buds").
    static bool namesMatch(const QString& wanted, const QString& listed);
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

// The charge BlueZ reports for the connected device of that name, read afresh on each call: the
// one battery it knows and the product identifier of its Modalias, or none when the device
// reports neither.
class BlueZBatteryReader final : public BluetoothBatteryReader {
public:
    BlueZBatteryReader(Scheduler& scheduler, BluetoothDevices& devices)
        : scheduler_(scheduler)
        , devices_(devices)
    {
    }
    void fetch(const QString& deviceName, Completion done) override;

private:
    Scheduler& scheduler_;
    BluetoothDevices& devices_;
};
