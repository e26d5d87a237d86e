#pragma once

#include "foundation/Haptics.h"

#include <algorithm>
#include <vector>

// Keeps every pattern performed, in order.
class RecordingHaptics final : public HapticPerformer {
public:
    void perform(Pattern pattern) override { performed.push_back(pattern); }
    int count(Pattern pattern) const
    {
        return static_cast<int>(std::count(performed.begin(), performed.end(), pattern));
    }
    int ticks() const { return count(Pattern::alignment); }
    int taps() const { return count(Pattern::generic); }

    std::vector<Pattern> performed;
};
