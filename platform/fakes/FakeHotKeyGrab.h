#pragma once

#include "platform/HotKeyGrab.h"

// A desktop the test plays: ids in `refused` are held by another program.
class FakeHotKeyGrab final : public HotKeyGrab {
public:
    using HotKeyGrab::HotKeyGrab;
    bool isAvailable() const override { return true; }
    bool hearsEveryWindow() const override { return everyWindow; }
    bool grab(int id, HotKey key) override
    {
        ++grabCalls;
        if (refused.count(id)) return false;
        held.insert(id);
        lastKey = key;
        return true;
    }
    void ungrab(int id) override { held.erase(id); }

    // A press of the combination held under `id`; nothing when none is.
    void press(int id)
    {
        if (held.count(id)) emit pressed(id);
    }
    // What the desktop would deliver for `id` whatever is held, as a stray event would.
    void deliver(int id) { emit pressed(id); }

    bool everyWindow = true;
    std::set<int> held;
    std::set<int> refused;
    int grabCalls = 0;
    HotKey lastKey;
};
