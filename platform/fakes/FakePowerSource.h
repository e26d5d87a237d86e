#pragma once

#include "platform/PowerSource.h"

// A power source the test plays.
class FakePowerSource final : public PowerSource {
public:
    using PowerSource::PowerSource;
    State state() const override { return state_; }
    void report(const State& state)
    {
        state_ = state;
        emit changed(state_);
    }

private:
    State state_;
};
