#include "support/AppModelHarness.h"

#include <gtest/gtest.h>

using A = island::IslandActivity;
using P = island::IslandPresentation;
using Glow = GreetingController::GlowTransition;

namespace {

class AppModelGreeting : public ::testing::Test {
protected:
    AppModelGreeting() { h.model.start(); }

    bool greeting() const { return h.model.presentation() == P::peek(A::home); }
    void openOnboardingWindow()
    {
        h.model.greetings().setOnboardingProgress(0.0);
        h.scheduler.runPending();
    }

    AppModelHarness h;
};

}  // namespace

TEST_F(AppModelGreeting, GreetingsAreSpacedByTwentySecondsOfTheContinuousClock)
{
    struct Step {
        double at;
        bool shows;
    };
    const Step steps[] = {{0, true}, {15, false}, {20, false}, {25, true}, {45.5, true}};
    for (const Step& step : steps) {
        h.advance(step.at - h.elapsed());
        h.model.greetings().greet();
        EXPECT_EQ(greeting(), step.shows) << "at " << step.at;
        if (step.shows) {
            const TransientActivity& hello = *h.model.transientActivity();
            EXPECT_EQ(hello.title, "hello");
            EXPECT_EQ(hello.subtitle, "Welcome to Lumeva");
            EXPECT_EQ(hello.symbol, "hand.wave.fill");
            EXPECT_GT(hello.bump, 0);
        }
        h.advance(4.6);
        EXPECT_FALSE(greeting()) << "a greeting lasts 4.6 s";
    }
}

TEST_F(AppModelGreeting, NotRunningLockedOrExpandedGreetsNotAndKeepsTheSpacingFree)
{
    struct Row {
        const char* name;
        std::function<void(AppModelHarness&)> block;
        std::function<void(AppModelHarness&)> unblock;
    };
    const Row rows[] = {
        {"stopped", [](AppModelHarness& x) { x.model.stop(); }, [](AppModelHarness& x) { x.model.start(); }},
        {"locked", [](AppModelHarness& x) { x.model.noteScreenLock(true); },
         [](AppModelHarness& x) { x.model.noteScreenLock(false); }},
        {"expanded", [](AppModelHarness& x) { x.model.open(); }, [](AppModelHarness& x) { x.model.closeExpanded(); }},
    };
    for (const Row& row : rows) {
        AppModelHarness x;
        x.model.start();
        row.block(x);
        x.model.greetings().greet();
        EXPECT_NE(x.model.presentation(), P::peek(A::home)) << row.name;
        row.unblock(x);
        x.model.greetings().greet();
        EXPECT_EQ(x.model.presentation(), P::peek(A::home)) << row.name << ": the refused greeting left no spacing";
    }
}

TEST_F(AppModelGreeting, GreetingReplacesAVolumePeekAtOnce)
{
    h.model.handleMediaKeyChange(MediaKeyHUDKind::volume, 0.5, false);
    ASSERT_EQ(h.model.presentation(), P::peek(A::volume));
    h.model.greetings().greet();
    EXPECT_TRUE(greeting());
}

TEST_F(AppModelGreeting, GreetingOverTheOnboardingHelloTicksOnceAndRestartsItsTime)
{
    openOnboardingWindow();
    ASSERT_TRUE(greeting());
    const int ticks = h.haptics.ticks();
    h.advance(3);
    h.model.greetings().greet();
    EXPECT_EQ(h.haptics.ticks(), ticks) << "the greeting was already on screen";
    h.advance(4.5);
    EXPECT_TRUE(greeting()) << "4.6 s from the second greeting";
    h.advance(0.1);
    EXPECT_FALSE(greeting());
    h.model.greetings().greet();
    EXPECT_FALSE(greeting()) << "the greet() counted for the spacing";
}

TEST_F(AppModelGreeting, WakeAndUnlockGreetAfterTheirDelays)
{
    emit h.session.woke();
    h.advance(0.89);
    EXPECT_FALSE(greeting());
    h.advance(0.02);
    EXPECT_TRUE(greeting());

    AppModelHarness x;
    x.model.start();
    emit x.session.locked();
    emit x.session.unlocked();
    x.advance(0.44);
    EXPECT_NE(x.model.presentation(), P::peek(A::home));
    x.advance(0.02);
    EXPECT_EQ(x.model.presentation(), P::peek(A::home));
}

TEST_F(AppModelGreeting, OnboardingWindowGreetsWhenItOpensAndTakesTheGreetingAlongWhenItCloses)
{
    openOnboardingWindow();
    EXPECT_TRUE(greeting());
    h.model.greetings().setOnboardingProgress(0.4);
    h.scheduler.runPending();
    h.model.greetings().setOnboardingProgress(std::nullopt);
    h.scheduler.runPending();
    EXPECT_EQ(h.model.presentation(), P::compact());
    EXPECT_FALSE(h.model.transientActivity());

    // The hello does not take the greeting spacing.
    h.model.greetings().greet();
    EXPECT_TRUE(greeting());
}

TEST_F(AppModelGreeting, OnboardingHelloStaysAwayWhilePinnedOrDuringTheDemo)
{
    h.model.demo().show(2);
    openOnboardingWindow();
    EXPECT_FALSE(greeting()) << "demo";
    h.model.greetings().setOnboardingProgress(std::nullopt);
    h.scheduler.runPending();

    h.model.demo().cancel();
    h.model.select(A::home);
    openOnboardingWindow();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home)) << "pinned";
}

TEST_F(AppModelGreeting, CelebrationTimeline)
{
    openOnboardingWindow();
    h.advance(5);  // the window's hello is over
    h.model.greetings().celebrateOnboardingSetup();
    EXPECT_TRUE(h.model.greetings().isCelebrating());
    EXPECT_EQ(h.model.greetings().onboardingProgress(), 1.0);
    EXPECT_EQ(h.model.greetings().glowLevel(), 2.0);
    EXPECT_EQ(h.model.greetings().glowTransition(), Glow::easeOut(0.5));
    EXPECT_TRUE(greeting());

    struct Mark {
        double at;
        double glow;
        Glow transition;
        bool celebrating;
        bool greeting;
    };
    const Mark marks[] = {
        {0.84, 2.0, Glow::easeOut(0.5), true, true}, {0.86, 0.0, Glow::easeOut(1.6), true, true},
        {4.59, 0.0, Glow::easeOut(1.6), true, true}, {4.61, 0.0, Glow::easeOut(1.6), false, false},
        {5.41, 1.0, Glow::jump(), false, false},
    };
    const double start = h.elapsed();
    for (const Mark& mark : marks) {
        h.advance(start + mark.at - h.elapsed());
        EXPECT_EQ(h.model.greetings().glowLevel(), mark.glow) << mark.at;
        EXPECT_EQ(h.model.greetings().glowTransition(), mark.transition) << mark.at;
        EXPECT_EQ(h.model.greetings().isCelebrating(), mark.celebrating) << mark.at;
        EXPECT_EQ(h.model.greetings().onboardingProgress().has_value(), mark.celebrating) << mark.at;
        EXPECT_EQ(greeting(), mark.greeting) << mark.at;
    }
}

TEST_F(AppModelGreeting, CelebrationWhilePinnedFlaresWithoutAGreeting)
{
    openOnboardingWindow();
    h.model.select(A::home);
    h.model.greetings().celebrateOnboardingSetup();
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home));
    EXPECT_EQ(h.model.greetings().glowLevel(), 2.0);
    h.advance(4.61);
    EXPECT_FALSE(h.model.greetings().onboardingProgress());
    EXPECT_EQ(h.model.presentation(), P::expanded(A::home));
}

TEST_F(AppModelGreeting, HoveredGreetingOutlastsTheCelebrationUntilThePointerLeaves)
{
    openOnboardingWindow();
    h.model.greetings().celebrateOnboardingSetup();
    h.model.setHovered(true);
    h.advance(7);  // past the finish and the greeting's own 6 s
    h.scheduler.runPending();
    EXPECT_FALSE(h.model.greetings().onboardingProgress());
    EXPECT_TRUE(greeting()) << "the pointer holds it";
    h.model.setHovered(false);
    h.advance(1.1);
    EXPECT_TRUE(greeting());
    h.advance(0.1);
    EXPECT_EQ(h.model.presentation(), P::compact());
}

TEST_F(AppModelGreeting, ReopeningTheWizardAbortsTheCelebration)
{
    openOnboardingWindow();
    h.model.greetings().celebrateOnboardingSetup();
    h.advance(2);
    openOnboardingWindow();
    EXPECT_FALSE(h.model.greetings().isCelebrating());
    EXPECT_EQ(h.model.greetings().glowLevel(), 1.0);
    EXPECT_EQ(h.model.greetings().glowTransition().kind, Glow::Kind::spring);
    EXPECT_EQ(h.model.presentation(), P::compact());

    h.advance(10);
    EXPECT_EQ(h.model.greetings().onboardingProgress(), 0.0) << "the aborted timeline clears nothing";
    EXPECT_EQ(h.model.greetings().glowLevel(), 1.0);
}
