#pragma once

#include "platform/PanelTray.h"

// A tray the test puts up and takes down.
class FakePanelTray final : public PanelTray {
public:
    using PanelTray::PanelTray;
    bool isPresent() const override { return present_; }
    void setPresent(bool present)
    {
        if (present == present_) return;
        present_ = present;
        emit presentChanged(present);
    }

private:
    bool present_ = false;
};
