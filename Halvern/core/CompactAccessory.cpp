#include "core/CompactAccessory.h"

using island::IslandActivity;

const char* accessoryName(CompactAccessory accessory)
{
    switch (accessory) {
    case CompactAccessory::none: return "none";
    case CompactAccessory::media: return "media";
    case CompactAccessory::notifications: return "notifications";
    case CompactAccessory::calendarEvent: return "calendarEvent";
    case CompactAccessory::call: return "call";
    case CompactAccessory::transcribe: return "transcribe";
    case CompactAccessory::timer: return "timer";
    case CompactAccessory::skin: return "skin";
    case CompactAccessory::agent: return "agent";
    case CompactAccessory::tray: return "tray";
    case CompactAccessory::privacy: return "privacy";
    case CompactAccessory::capsLock: return "capsLock";
    case CompactAccessory::dnd: return "dnd";
    case CompactAccessory::download: return "download";
    case CompactAccessory::upload: return "upload";
    case CompactAccessory::locked: return "locked";
    case CompactAccessory::updateAvailable: return "updateAvailable";
    }
    return "none";
}

std::optional<double> accessoryShoulder(CompactAccessory accessory)
{
    switch (accessory) {
    case CompactAccessory::none: return std::nullopt;
    case CompactAccessory::media:
    case CompactAccessory::notifications: return 48;
    case CompactAccessory::calendarEvent: return 68;
    case CompactAccessory::call: return 128;
    case CompactAccessory::transcribe: return 118;
    case CompactAccessory::timer: return 58;
    case CompactAccessory::skin: return 134;
    case CompactAccessory::agent: return 108;
    case CompactAccessory::tray:
    case CompactAccessory::updateAvailable: return 72;
    case CompactAccessory::privacy:
    case CompactAccessory::capsLock:
    case CompactAccessory::dnd: return 52;
    case CompactAccessory::download:
    case CompactAccessory::upload: return 116;
    case CompactAccessory::locked: return 60;
    }
    return std::nullopt;
}

bool accessoryCounts(CompactAccessory accessory)
{
    switch (accessory) {
    case CompactAccessory::calendarEvent:
    case CompactAccessory::call:
    case CompactAccessory::timer:
    case CompactAccessory::download:
    case CompactAccessory::upload: return true;
    default: return false;
    }
}

std::optional<IslandActivity> activityBehind(CompactAccessory accessory)
{
    switch (accessory) {
    case CompactAccessory::media: return IslandActivity::media;
    case CompactAccessory::notifications: return IslandActivity::notification;
    case CompactAccessory::calendarEvent: return IslandActivity::calendar;
    case CompactAccessory::call: return IslandActivity::meeting;
    case CompactAccessory::transcribe: return IslandActivity::transcribe;
    case CompactAccessory::timer: return IslandActivity::focus;
    case CompactAccessory::skin:
    case CompactAccessory::agent: return IslandActivity::skin;
    case CompactAccessory::tray: return IslandActivity::shelf;
    case CompactAccessory::upload: return IslandActivity::upload;
    default: return std::nullopt;
    }
}
