#include "sensing/ModifierChordMonitor.h"

#include <gtest/gtest.h>

namespace {

using Modifiers = ChordStateMachine::Modifiers;

constexpr Modifiers kNone{};
constexpr Modifiers kControl{true, false, false};
constexpr Modifiers kOption{false, true, false};
constexpr Modifiers kBoth{true, true, false};
constexpr Modifiers kBothAndShift{true, true, true};

// Feeds (time, modifiers held) changes and counts the completed chords.
int chordsIn(ChordStateMachine& machine, std::initializer_list<std::pair<double, Modifiers>> changes)
{
    int fired = 0;
    for (const auto& [at, held] : changes) fired += machine.flagsChanged(held, at) ? 1 : 0;
    return fired;
}

}  // namespace

TEST(ChordStateMachine, FiresWhenBothAreReleasedInTimeInAnyOrder)
{
    ChordStateMachine machine;
    EXPECT_EQ(chordsIn(machine, {{0.0, kControl}, {0.2, kBoth}, {0.5, kOption}, {0.9, kNone}}), 1);
    EXPECT_EQ(machine, ChordStateMachine{});

    ChordStateMachine atTheLimit;  // 1.6 s still counts
    EXPECT_EQ(chordsIn(atTheLimit, {{0.0, kOption}, {0.0, kBoth}, {0.1, kControl}, {1.6, kNone}}), 1);
}

TEST(ChordStateMachine, TooSlowOrAloneDoesNotFire)
{
    ChordStateMachine machine;
    EXPECT_EQ(chordsIn(machine, {{0.0, kControl}, {0.1, kBoth}, {1.0, kControl}, {2.1, kNone}}), 0);
    EXPECT_EQ(chordsIn(machine, {{3.0, kControl}, {3.1, kNone}}), 0);
    // Arming again restarts the clock.
    EXPECT_EQ(chordsIn(machine, {{4.0, kBoth}, {5.0, kControl}, {5.5, kBoth}, {6.9, kNone}}), 1);
}

TEST(ChordStateMachine, AnotherModifierPoisonsUntilEverythingIsReleased)
{
    ChordStateMachine machine;
    EXPECT_EQ(chordsIn(machine, {{0.0, kBoth}, {0.1, kBothAndShift}, {0.2, kBoth}, {0.3, kNone}}), 0);
    EXPECT_FALSE(machine.poisoned);
    EXPECT_EQ(chordsIn(machine, {{1.0, kControl}, {1.1, kBoth}, {1.2, kNone}}), 1);
}

TEST(ChordStateMachine, AKeyPressInBetweenDisarms)
{
    ChordStateMachine machine;
    EXPECT_EQ(chordsIn(machine, {{0.0, kBoth}}), 0);
    machine.disarm();
    EXPECT_EQ(chordsIn(machine, {{0.2, kNone}}), 0);
    EXPECT_FALSE(machine.poisoned);
}
