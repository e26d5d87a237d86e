#pragma once

#include "platform/InputDeviceWatch.h"

// Devices the test plugs and unplugs. Those in `present` are reported at start; what the test
// reports reaches the owner whether started or not, as a late report from a real backend would.
class FakeInputDeviceWatch final : public InputDeviceWatch {
public:
    using InputDeviceWatch::InputDeviceWatch;
    bool start() override
    {
        running = true;
        for (const InputDeviceRecord& device : present) emit attached(device);
        return true;
    }
    void stop() override { running = false; }

    void attach(const InputDeviceRecord& device) { emit attached(device); }
    void remove(const QString& syspath) { emit removed(syspath); }

    std::vector<InputDeviceRecord> present;
    bool running = false;
};
