#pragma once

#include "platform/OnOffSource.h"

// A state the test plays: `set` changes it and, while watched, reports it; `report` says
// something changed without changing it, as a second report of one change does.
template <class Source>
class FakeOnOff final : public Source {
public:
    using Source::Source;
    bool isAvailable() const override { return true; }
    bool watch() override
    {
        ++watchCalls;
        watching = true;
        return true;
    }
    void unwatch() override { watching = false; }
    bool isOn() const override { return on_; }

    void set(bool on)
    {
        on_ = on;
        report();
    }
    void report()
    {
        if (watching) emit this->changed();
    }

    bool watching = false;
    int watchCalls = 0;

private:
    bool on_ = false;
};
