#pragma once

class QInputDevice;

// Whether a pointing device scrolls "naturally": the content follows the fingers, so the
// deltas it reports run against a wheel's traditional ones. On X11 that is the device's own
// libinput setting ("libinput Natural Scrolling Enabled"), read when asked, so a change in the
// desktop's settings counts at once; where nothing tells, the answer is no.
class NaturalScrolling {
public:
    virtual ~NaturalScrolling() = default;

    virtual bool isEnabled(const QInputDevice* device) const = 0;

    // The window system's answer: on X11 each device's own setting; no elsewhere.
    static const NaturalScrolling& system();
};
