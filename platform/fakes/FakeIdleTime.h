#pragma once

#include "platform/IdleTime.h"

// An idle time the test sets.
class FakeIdleTime final : public IdleTime {
public:
    std::optional<double> idleSeconds() override { return seconds; }
    std::optional<double> seconds = 0.0;
};
