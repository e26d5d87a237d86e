#pragma once

#include "platform/PanelWindowSystem.h"

// Records what the panel asks for; tests choose whether input shaping and a compositor exist.
class FakePanelWindowSystem final : public PanelWindowSystem {
public:
    bool shapesInput = true;
    bool compositor = true;

    int preparedPanels = 0;
    std::optional<QRect> reservedStrip;
    std::optional<bool> onAllDesktops;
    std::vector<QRegion> inputRegions;  // every region set, oldest first
    int focusReleases = 0;

    void preparePanel(QWindow&) override { ++preparedPanels; }
    void reserveTopStrip(QWindow&, const QRect& strip) override { reservedStrip = strip; }
    void setOnAllDesktops(QWindow&, bool all) override { onAllDesktops = all; }
    bool setInputRegion(QWindow&, const QRegion& region) override
    {
        if (!shapesInput) return false;
        inputRegions.push_back(region);
        return true;
    }
    bool hasCompositor() override { return compositor; }
    void releaseKeyFocus(QWindow&) override { ++focusReleases; }
};
