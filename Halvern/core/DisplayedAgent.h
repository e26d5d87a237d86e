#pragma once

#include "agents/AgentStatus.h"
#include "skins/FrontmostApp.h"

#include <optional>

// A coding agent the island shows: its app, and its session's status when one is known.
struct DisplayedAgent {
    FrontmostApp app;
    std::optional<AgentStatus> status;
};
