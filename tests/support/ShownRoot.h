#pragma once

#include "shell/island/IslandMotion.h"
#include "shell/stage/IslandRootView.h"
#include "support/AppModelHarness.h"

#include <memory>

// Puts the island's root view on the harness's model (with its motion) and shows it at the size
// the island's view tests look at. A root already there goes first.
inline void showRoot(AppModelHarness& h, std::unique_ptr<IslandMotion>& motion, std::unique_ptr<IslandRootView>& root)
{
    root.reset();
    motion = std::make_unique<IslandMotion>(h.model, h.scheduler);
    root = std::make_unique<IslandRootView>(h.model, *motion, h.scheduler);
    root->resize(780, 440);
    root->show();
}
