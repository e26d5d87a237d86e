#pragma once

#include <QString>

// An accessory that connected or disconnected, as the Bluetooth and HID monitors report it.
struct DeviceConnectionSnapshot {
    QString name;  // display name of the device
    bool isConnected = false;
    QString symbol;  // symbol drawn for the device, such as "keyboard.fill"

    bool operator==(const DeviceConnectionSnapshot&) const = default;
};
