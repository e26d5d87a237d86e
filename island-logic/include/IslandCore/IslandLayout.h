#pragma once

#include "IslandCore/IslandActivity.h"

#include <optional>

namespace island {

struct IslandDimensions {
    double width = 0;
    double height = 0;
    friend bool operator==(const IslandDimensions&, const IslandDimensions&) = default;
};

// Measured widths of the content left and right of the notch.
struct FlankWidths {
    double left = 0;
    double right = 0;
    double sum() const { return left + right; }
    friend bool operator==(const FlankWidths&, const FlankWidths&) = default;
};

// What the island's extra height depends on: its presentation and what the cards that grow
// with their content hold.
struct ExtraHeightInputs {
    IslandPresentation presentation = IslandPresentation::compact();
    bool agentDisplayed = false;      // the skin card shows a coding agent, not an app's panel
    double agentPromptGrowth = 0;     // what the agent card's permission prompt needs beyond its room
    bool deviceBatteryKnown = false;  // the connected device reported at least one level
    bool uploadCompleted = false;     // the shared link is ready
    bool calendarFullAccess = false;
    bool imminentMeeting = false;
    long otherCalendarEvents = 0;  // the calendar's events besides the imminent meeting
    long messages = 0;             // the messages the message card lists
};

// The one rule that gives the island its size, for drawing and for hit-testing alike.
namespace IslandLayout {

// Default width of each shoulder beside the notch for a compact accessory.
inline constexpr double compactAccessoryShoulder = 48;

// Width of the compact island at the notch and notch height before anything was measured.
inline constexpr double defaultCompactWidth = 214;
inline constexpr double defaultNotchHeight = 38;

IslandDimensions dimensions(const IslandPresentation& presentation, double compactWidth, double notchHeight,
                            std::optional<double> accessoryShoulder, std::optional<FlankWidths> flanks);

// Sum of both flanks of a notch-HUD peek when none were measured; 0 for other activities.
double defaultFlankWidth(IslandActivity activity);

IslandDimensions expandedSize(IslandActivity activity);

// The most a permission prompt grows the agent card: the card stays inside the island's panel.
inline constexpr double maxAgentPromptGrowth = 240;

// Height added to `dimensions` by the layouts that grow with their content: the skin card's
// app panel or its agent's long permission prompt (up to maxAgentPromptGrowth), a device's battery strip, an upload's
// link, the greeting's second line and the calendar card's rows. 0 for every other presentation.
double extraHeight(const ExtraHeightInputs& inputs);

}  // namespace IslandLayout
}  // namespace island
