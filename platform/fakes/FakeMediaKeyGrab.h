#pragma once

#include "platform/MediaKeyGrab.h"

// A desktop the test plays: `ownedElsewhere` are held by another program.
class FakeMediaKeyGrab final : public MediaKeyGrab {
public:
    using MediaKeyGrab::MediaKeyGrab;
    bool isAvailable() const override { return true; }
    MediaKeys grab(MediaKeys keys) override
    {
        ++grabCalls;
        taken += keys & ~held_ & ~ownedElsewhere ? 1 : 0;
        held_ = keys & (held_ | ~ownedElsewhere);
        return held_;
    }
    MediaKeys held() const override { return held_; }

    void press(MediaKey key, Qt::KeyboardModifiers modifiers = {}) { emit pressed(key, modifiers); }
    void changeMapping()
    {
        held_ = {};
        emit mappingChanged();
    }

    MediaKeys ownedElsewhere;
    int grabCalls = 0;
    int taken = 0;  // calls that took at least one key not held before

private:
    MediaKeys held_;
};
