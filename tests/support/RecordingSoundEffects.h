#pragma once

#include "sensing/SoundEffects.h"

#include <vector>

// A sound player that remembers every cue it was asked to play, in order.
class RecordingSoundEffects final : public SoundEffects {
public:
    void play(Cue cue) override { played.push_back(cue); }

    std::vector<Cue> played;
};
