#pragma once

#include "platform/BluetoothDevices.h"

// Devices the test plays: `report` announces a change while watched; reads give `devices` at once.
class FakeBluetoothDevices final : public BluetoothDevices {
public:
    using BluetoothDevices::BluetoothDevices;
    void watch() override { watching = true; }
    void unwatch() override { watching = false; }
    void readDevices(DevicesRead done) override { done(devices); }
    void report(const BluetoothDevice& device)
    {
        if (watching) emit connectionChanged(device);
    }

    bool watching = false;
    QList<BluetoothDevice> devices;
};
