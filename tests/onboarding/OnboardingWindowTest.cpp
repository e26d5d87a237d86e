#include "onboarding/OnboardingStep.h"
#include "onboarding/OnboardingWindowController.h"

#include "support/AppModelHarness.h"

#include <gtest/gtest.h>

namespace {

TEST(OnboardingStepTest, OnlyTheFiveRawValuesAreSteps)
{
    for (OnboardingStep step : allOnboardingSteps()) EXPECT_EQ(onboardingStepFromRaw(rawValue(step)), step);
    EXPECT_EQ(onboardingStepFromRaw(3), OnboardingStep::calendar);
    EXPECT_EQ(onboardingStepFromRaw(-1), std::nullopt);
    EXPECT_EQ(onboardingStepFromRaw(5), std::nullopt);
    EXPECT_EQ(onboardingStepFromRaw(4294967296LL), std::nullopt);
}

TEST(OnboardingWindowTest, OneWindowAtATimeWhileTheProgressIsSet)
{
    AppModelHarness harness;
    OnboardingWindowController controller(harness.model);

    controller.present(OnboardingStep::accessibility);
    ASSERT_TRUE(controller.isOpen());
    EXPECT_EQ(controller.window()->windowTitle(), "Welcome to Lumeva");
    EXPECT_EQ(harness.model.onboardingProgress(), 0.0);

    harness.model.setOnboardingProgress(0.4);
    controller.present(OnboardingStep::welcome);
    EXPECT_EQ(controller.step(), OnboardingStep::accessibility) << "an open wizard keeps its step";
    EXPECT_EQ(harness.model.onboardingProgress(), 0.4);

    controller.window()->close();
    EXPECT_FALSE(controller.isOpen());
    EXPECT_EQ(harness.model.onboardingProgress(), std::nullopt);

    controller.present(OnboardingStep::unlocks);
    EXPECT_EQ(controller.step(), OnboardingStep::unlocks);
}

TEST(OnboardingWindowTest, SitsBelowTheTopCentreAndStaysOnScreen)
{
    const QSize size(440, 512);
    EXPECT_EQ(OnboardingWindowController::placement(size, QRect(0, 0, 1512, 982), QRect(0, 25, 1512, 957)),
              QPoint(536, 310));
    // A short screen: centred in the available area rather than running off its bottom.
    EXPECT_EQ(OnboardingWindowController::placement(size, QRect(0, 0, 1024, 700), QRect(0, 0, 1024, 700)),
              QPoint(292, 94));
}

}  // namespace
