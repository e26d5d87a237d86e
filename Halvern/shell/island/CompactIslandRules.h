#pragma once

// What the resting island shows when no accessory is chosen, from what it knows of the
// player, the focus timer and the battery.
struct RestingState {
    bool mediaPlaying = false;
    bool timerRunning = false;
    bool charging = false;
};

// Left of the row: the artwork while music plays, else the timer symbol while the timer runs,
// else the battery dot.
enum class RestingLeading { artwork, timerSymbol, batteryDot };
// Right of the row: the countdown while the timer runs, else the bars while music plays,
// else a bolt while charging or a chevron.
enum class RestingTrailing { countdown, waveform, chargeSymbol };

RestingLeading restingLeading(const RestingState& state);
RestingTrailing restingTrailing(const RestingState& state);
