#pragma once

#include "platform/SessionEvents.h"

// Tests and demos raise the events by emitting the signals directly.
class FakeSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    using SessionEvents::SessionEvents;
    void startObserving() override { observing = true; }
    void stopObserving() override { observing = false; }
    void refreshAccent() override { ++accentRefreshes; }
    void refreshMotion() override { ++motionRefreshes; }
    bool observing = false;
    int accentRefreshes = 0;
    int motionRefreshes = 0;
};
