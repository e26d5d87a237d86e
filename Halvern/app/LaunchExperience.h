#pragma once

#include "app/LaunchArguments.h"
#include "onboarding/OnboardingStep.h"

#include <QVariant>

#include <optional>

// What the app shows once per launch, and again when it is opened a second time before
// onboarding is complete: the onboarding wizard or the greeting peek.
struct LaunchExperience {
    enum class Kind {
        onboarding,             // the wizard at `step`
        greeting,               // the greeting peek
        endOnboardingAndGreet,  // forget the resume step, mark onboarding complete, greet
    };

    Kind kind = Kind::greeting;
    OnboardingStep step = OnboardingStep::welcome;  // for `onboarding` only

    static LaunchExperience onboarding(OnboardingStep step) { return {Kind::onboarding, step}; }
    static LaunchExperience greeting() { return {Kind::greeting}; }
    static LaunchExperience endOnboardingAndGreet() { return {Kind::endOnboardingAndGreet}; }

    friend bool operator==(const LaunchExperience&, const LaunchExperience&) = default;
};

// Chooses the launch experience; the first rule that applies wins:
// 1. a pending "--onboarding-step": the wizard at that step, even after onboarding;
// 2. "--silent-relaunch": greet;
// 3. "--show-onboarding": the wizard at its first step;
// 4. onboarding incomplete and a stored resume step that names a step: the wizard there;
// 5. any other stored resume value, or one left after onboarding: end onboarding and greet;
// 6. onboarding complete: greet;
// 7. otherwise the wizard at its first step.
// `storedResumeStep` is the value under `onboardingResumeStepKey`, none when the key is absent.
LaunchExperience routeLaunch(std::optional<OnboardingStep> pendingStep, const LaunchArguments& switches,
                             bool hasCompletedOnboarding, const std::optional<QVariant>& storedResumeStep);

// The step a stored resume value names: a whole number (stored as a number or as its decimal
// text) that is a step's raw value; none for anything else.
std::optional<OnboardingStep> resumeStepFromStored(const QVariant& stored);
