#pragma once

#include "core/TransientActivity.h"
#include "skins/FrontmostApp.h"

#include <IslandCore/IslandActivity.h>

#include <optional>

// What the controller's collaborators (greetings, file drops, agents) may ask of the island: the
// state they read and the few moves they make. The model is the island's one stage; tests
// give the collaborators a fake.
class IslandStage {
public:
    virtual ~IslandStage() = default;

    virtual bool isRunning() const = 0;
    // The screen is locked by the system (not only as the lock-screen accessory shows it).
    virtual bool systemScreenLocked() const = 0;
    virtual island::IslandPresentation presentation() const = 0;
    virtual bool isHovered() const = 0;
    virtual bool isPinnedOpen() const = 0;
    virtual const std::optional<TransientActivity>& transientActivity() const = 0;
    // Whether the activity may open while the screen is locked.
    virtual bool lockAllows(island::IslandActivity activity) const = 0;
    // The app in front while the island wears its skin.
    virtual std::optional<FrontmostApp> activeSkinApp() const = 0;

    virtual void presentTransient(const TransientRequest& request) = 0;
    // Ends the peek on screen now.
    virtual void removePeek() = 0;
    // Opens the island pinned on the activity, with a tick when asked.
    virtual void expandPinned(island::IslandActivity activity, bool tick) = 0;
    virtual void closeExpanded() = 0;
    virtual void refreshCompactAccessory() = 0;
};
