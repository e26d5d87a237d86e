#pragma once

#include "platform/NaturalScrolling.h"

// A device's libinput setting, read through XInput on Qt's X connection when asked; no where Qt
// has no X connection, or the device is not libinput's.
class X11NaturalScrolling final : public NaturalScrolling {
public:
    bool isEnabled(const QInputDevice* device) const override;
};
