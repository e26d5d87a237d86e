#pragma once

#include <IslandCore/IslandActivity.h>
#include <IslandCore/IslandLayout.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <variant>

// What the resting island shows beside the notch.
enum class CompactAccessory {
    none,
    media,
    notifications,
    calendarEvent,
    call,
    transcribe,
    timer,
    skin,
    agent,
    tray,
    privacy,
    capsLock,
    dnd,
    download,
    upload,
    locked,
    updateAvailable,
};

const char* accessoryName(CompactAccessory accessory);

// Width of one shoulder beside the notch for an accessory; none for `none`.
std::optional<double> accessoryShoulder(CompactAccessory accessory);

// Whether the accessory's text changes as time passes (a countdown, an elapsed time, a
// transfer's share): an island showing one draws again every second or so and does not rest.
bool accessoryCounts(CompactAccessory accessory);

// The activity the expanded island opens on when the compact accessory is tapped; none
// keeps the current selection.
std::optional<island::IslandActivity> activityBehind(CompactAccessory accessory);

// Measured widths left and right of the notch.
using FlankPair = island::FlankWidths;

// The slot under which measured flank widths are kept: a compact accessory or a HUD peek.
struct FlankKey {
    std::variant<CompactAccessory, island::IslandActivity> slot;

    static FlankKey accessory(CompactAccessory a) { return {a}; }
    static FlankKey hud(island::IslandActivity a) { return {a}; }
    bool isHUD() const { return std::holds_alternative<island::IslandActivity>(slot); }
    friend bool operator==(const FlankKey&, const FlankKey&) = default;
};

template <>
struct std::hash<FlankKey> {
    std::size_t operator()(const FlankKey& key) const noexcept
    {
        if (key.isHUD()) return std::hash<island::IslandActivity>{}(std::get<island::IslandActivity>(key.slot)) * 2 + 1;
        return static_cast<std::size_t>(std::get<CompactAccessory>(key.slot)) * 2;
    }
};
