#include "sensing/ModifierChordMonitor.h"

#include "foundation/VirtualScheduler.h"
#include "platform/ModifierKeySource.h"
#include "platform/fakes/FakeModifierKeySource.h"

#include <gtest/gtest.h>

namespace {

using Role = ModifierKeyRole;

constexpr std::uint32_t kControl = 37, kAlt = 64, kLetter = 38;

struct ChordOnFakeKeys : ::testing::Test {
    void SetUp() override
    {
        QObject::connect(&monitor, &ModifierChordMonitor::chordCompleted, [this] { ++chords; });
        monitor.start();
    }
    void playChord(double heldFor)
    {
        keys.press(kControl, Role::control);
        keys.press(kAlt, Role::option);
        scheduler.advance(heldFor);
        keys.release(kControl);
        keys.release(kAlt);
    }

    VirtualScheduler scheduler;
    FakeModifierKeySource keys;
    ModifierChordMonitor monitor{scheduler, &keys};
    int chords = 0;
};

TEST_F(ChordOnFakeKeys, StartsOnceAndTimesTheChordOnTheSchedulerClock)
{
    monitor.start();
    EXPECT_EQ(keys.watchCalls, 1);
    playChord(1.0);
    EXPECT_EQ(chords, 1) << "the chord fired once, not once per connection";
    playChord(2.0);
    EXPECT_EQ(chords, 1);
}

TEST_F(ChordOnFakeKeys, APressInBetweenDisarmsWithoutPoisoning)
{
    keys.press(kControl, Role::control);
    keys.press(kAlt, Role::option);
    keys.press(kLetter, Role::plain);
    keys.release(kLetter);
    keys.release(kControl);
    keys.release(kAlt);
    keys.press(kControl, Role::control);
    keys.press(kAlt, Role::option);
    keys.pressButton(3);
    keys.release(kAlt);
    keys.release(kControl);
    EXPECT_EQ(chords, 0);
    playChord(0.2);
    EXPECT_EQ(chords, 1);
}

TEST(ModifierChordMonitor, WithoutKeysItRunsAndSeesNothing)
{
    VirtualScheduler scheduler;
    ModifierChordMonitor monitor(scheduler);
    monitor.start();
    EXPECT_TRUE(monitor.isRunning());
    UnavailableModifierKeySource unavailable;
    ModifierChordMonitor onUnavailable(scheduler, &unavailable);
    onUnavailable.start();
    EXPECT_TRUE(onUnavailable.isRunning());
}

}  // namespace
