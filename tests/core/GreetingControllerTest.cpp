#include "core/GreetingController.h"

#include "support/FakeIslandStage.h"
#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

using island::IslandActivity;
using island::IslandPresentation;
using Glow = GreetingController::GlowTransition;

namespace {

class GreetingControllerTest : public ::testing::Test, protected SettingsFixture {
protected:
    FakeIslandStage island;
    GreetingController greetings{settings, scheduler, island};

    bool greeting() const { return island.shown == IslandPresentation::peek(IslandActivity::home); }
};

TEST_F(GreetingControllerTest, GreetingsComeAtMostEveryTwentySecondsAndOnlyWhenTheyCanShow)
{
    greetings.greet();
    ASSERT_TRUE(greeting());
    EXPECT_TRUE(island.requests.back().force);
    island.removePeek();

    scheduler.advance(20);
    greetings.greet();
    EXPECT_FALSE(greeting()) << "within the spacing";

    scheduler.advance(1);
    island.pinned = true;
    greetings.greet();
    island.pinned = false;
    greetings.greet();
    EXPECT_TRUE(greeting()) << "a greeting the pin refused does not start the spacing";

    struct Case {
        const char* why;
        bool running, locked;
        IslandPresentation shown;
    };
    for (const Case& c : {Case{"stopped", false, false, IslandPresentation::compact()},
                          Case{"locked", true, true, IslandPresentation::compact()},
                          Case{"expanded", true, false, IslandPresentation::expanded(IslandActivity::shelf)}}) {
        scheduler.advance(30);
        island.running = c.running;
        island.locked = c.locked;
        island.shown = c.shown;
        greetings.greet();
        EXPECT_FALSE(greeting()) << c.why;
    }
}

TEST_F(GreetingControllerTest, UnlockAndWakeGreetAfterTheirDelaysUnlessCancelled)
{
    greetings.greetAfterUnlock();
    scheduler.advance(0.44);
    EXPECT_FALSE(greeting());
    scheduler.advance(0.02);
    EXPECT_TRUE(greeting());

    island.removePeek();
    scheduler.advance(30);
    greetings.greetAfterWake();
    greetings.cancelPendingGreetings();
    scheduler.advance(1);
    EXPECT_FALSE(greeting());
}

TEST_F(GreetingControllerTest, TheOnboardingWindowGreetsWhileOpenAndTakesItsGreetingAlong)
{
    greetings.setOnboardingProgress(0.0);
    greetings.onboardingWindowShown(true);
    ASSERT_TRUE(greeting());

    greetings.setOnboardingProgress(std::nullopt);
    greetings.onboardingWindowShown(false);
    EXPECT_FALSE(greeting());

    greetings.isDemoRunning = [] { return true; };
    greetings.setOnboardingProgress(0.2);
    greetings.onboardingWindowShown(true);
    EXPECT_FALSE(greeting()) << "the demo tour has the island";
}

TEST_F(GreetingControllerTest, TheCelebrationFlaresFadesAndFinishesOnItsTimeline)
{
    greetings.setOnboardingProgress(0.8);
    greetings.celebrateOnboardingSetup();
    EXPECT_TRUE(greetings.isCelebrating());
    EXPECT_EQ(greetings.onboardingProgress(), 1.0);
    EXPECT_EQ(greetings.glowTransition(), Glow::easeOut(0.5));
    EXPECT_EQ(island.requests.back().duration, 6.0);

    // The window closes meanwhile: the celebration's own greeting stays.
    greetings.onboardingWindowShown(false);
    EXPECT_TRUE(greeting());

    scheduler.advance(0.85);
    EXPECT_EQ(greetings.glowLevel(), 0.0);
    EXPECT_EQ(greetings.glowTransition(), Glow::easeOut(1.6));
    scheduler.advance(3.75);
    EXPECT_FALSE(greetings.isCelebrating());
    EXPECT_EQ(greetings.onboardingProgress(), std::nullopt);
    EXPECT_FALSE(greeting()) << "not under the pointer: the greeting ends with the celebration";
    scheduler.advance(0.8);
    EXPECT_EQ(greetings.glowLevel(), 1.0);
    EXPECT_EQ(greetings.glowTransition(), Glow::jump());
}

TEST_F(GreetingControllerTest, ARestartedWizardAbortsTheCelebration)
{
    greetings.setOnboardingProgress(0.8);
    greetings.celebrateOnboardingSetup();
    greetings.setOnboardingProgress(0.0);
    greetings.onboardingRestarted();
    EXPECT_FALSE(greetings.isCelebrating());
    EXPECT_EQ(greetings.glowLevel(), 1.0);
    EXPECT_EQ(greetings.glowTransition().kind, Glow::Kind::spring);
    EXPECT_FALSE(greeting());

    scheduler.advance(10);
    EXPECT_EQ(greetings.onboardingProgress(), 0.0) << "the aborted timeline clears nothing";
}

}  // namespace
