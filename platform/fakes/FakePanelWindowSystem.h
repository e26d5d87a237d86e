#pragma once

#include "platform/PanelWindowSystem.h"

#include <QWindow>

// Records what the panel asks for; tests choose whether input shaping and a compositor exist.
class FakePanelWindowSystem final : public PanelWindowSystem {
public:
    bool shapesInput = true;
    bool compositor = true;
    bool placesItself = false;

    int preparedPanels = 0;
    std::optional<bool> staysOverFullScreen;  // the kind last asked for
    int shows = 0;
    std::optional<bool> onAllDesktops;
    std::vector<QRegion> inputRegions;  // every region set, oldest first
    int focusReleases = 0;
    bool holdsFocus = false;                        // what the window system says of the window's focus
    std::vector<std::uint64_t> keyFocusClickTimes;  // every click the window took the keyboard for

    void preparePanel(QWindow&) override { ++preparedPanels; }
    void setStaysOverFullScreen(QWindow&, bool over) override { staysOverFullScreen = over; }
    void setFlags(QWindow& window, Qt::WindowFlags flags, bool over) override
    {
        window.setFlags(flags);
        staysOverFullScreen = over;
    }
    void setOnAllDesktops(QWindow&, bool all) override { onAllDesktops = all; }
    void panelShown(QWindow&) override { ++shows; }
    bool setInputRegion(QWindow&, const QRegion& region) override
    {
        if (!shapesInput) return false;
        inputRegions.push_back(region);
        return true;
    }
    bool placesPanelItself() override { return placesItself; }
    bool hasCompositor() override { return compositor; }
    void releaseKeyFocus(QWindow&) override { ++focusReleases; }
    // Activates the window as a window manager would.
    void takeKeyFocus(QWindow& window, std::uint64_t clickTime) override
    {
        keyFocusClickTimes.push_back(clickTime);
        window.requestActivate();
    }
    bool holdsKeyFocus(QWindow&) override { return holdsFocus; }
};
