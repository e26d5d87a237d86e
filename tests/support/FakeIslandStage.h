#pragma once

#include "core/IslandStage.h"

#include <vector>

// An island that records what the collaborators ask of it and follows the simplest rules:
// a peek shows unless the island is pinned, and expanding pins it.
class FakeIslandStage final : public IslandStage {
public:
    bool isRunning() const override { return running; }
    bool systemScreenLocked() const override { return locked; }
    island::IslandPresentation presentation() const override { return shown; }
    bool isHovered() const override { return hovered; }
    bool isPinnedOpen() const override { return pinned; }
    const std::optional<TransientActivity>& transientActivity() const override { return peek; }
    bool lockAllows(island::IslandActivity activity) const override
    {
        return !locked || activity == island::IslandActivity::media;
    }
    std::optional<FrontmostApp> activeSkinApp() const override { return skinApp; }

    void presentTransient(const TransientRequest& request) override
    {
        requests.push_back(request);
        if (pinned) return;
        peek = TransientActivity{};
        peek->kind = request.kind;
        peek->title = request.title;
        peek->bump = ++bumps;
        shown = island::IslandPresentation::peek(request.kind);
    }
    void removePeek() override
    {
        ++removedPeeks;
        peek.reset();
        shown = island::IslandPresentation::compact();
    }
    void expandPinned(island::IslandActivity activity, bool) override
    {
        pinned = true;
        peek.reset();
        shown = island::IslandPresentation::expanded(activity);
    }
    void closeExpanded() override
    {
        pinned = false;
        shown = island::IslandPresentation::compact();
    }
    void refreshCompactAccessory() override { ++accessoryRefreshes; }

    bool running = true;
    bool locked = false;
    bool hovered = false;
    bool pinned = false;
    island::IslandPresentation shown = island::IslandPresentation::compact();
    std::optional<FrontmostApp> skinApp;
    std::optional<TransientActivity> peek;
    std::vector<TransientRequest> requests;
    std::int64_t bumps = 0;
    int removedPeeks = 0;
    int accessoryRefreshes = 0;
};
