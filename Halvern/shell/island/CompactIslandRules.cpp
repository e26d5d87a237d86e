#include "shell/island/CompactIslandRules.h"

RestingLeading restingLeading(const RestingState& state)
{
    if (state.mediaPlaying) return RestingLeading::artwork;
    if (state.timerRunning) return RestingLeading::timerSymbol;
    return RestingLeading::batteryDot;
}

RestingTrailing restingTrailing(const RestingState& state)
{
    if (state.timerRunning) return RestingTrailing::countdown;
    if (state.mediaPlaying) return RestingTrailing::waveform;
    return RestingTrailing::chargeSymbol;
}
