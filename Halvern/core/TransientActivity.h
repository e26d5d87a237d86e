#pragma once

#include <IslandCore/IslandActivity.h>

#include <QString>

#include <cstdint>
#include <optional>

// Where a transfer of files to a nearby device stands, as its peek tells it.
enum class SendPhase { sending, completed, failed };

// What a peek shows. `bump` is the presentation counter at the time it was shown, so two
// presentations of the same content still differ and observers see the repeat.
struct TransientActivity {
    island::IslandActivity kind = island::IslandActivity::home;
    QString title;
    QString subtitle;
    std::optional<double> value;  // a level or progress, 0 to 1
    QString symbol;               // a symbol name, see the glyph table
    std::int64_t bump = 0;
    bool atLimit = false;
    // Typed facts behind the display texts, so nothing has to parse "Connected".
    std::optional<bool> deviceConnected;
    std::optional<SendPhase> airDropPhase;
    bool airDropChoosing = false;  // nothing is sent yet: the transfer waits for a device to be chosen

    friend bool operator==(const TransientActivity&, const TransientActivity&) = default;
};

// A request to show a peek for `duration` seconds; `force` shows it over any peek.
struct TransientRequest {
    island::IslandActivity kind = island::IslandActivity::home;
    QString title{};
    QString subtitle{};
    std::optional<double> value{};
    QString symbol{};
    bool atLimit = false;
    bool force = false;
    double duration = 0;
    std::optional<bool> deviceConnected{};
};
