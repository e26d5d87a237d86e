#include "onboarding/OnboardingStep.h"

const std::array<OnboardingStep, 5>& allOnboardingSteps()
{
    static const std::array<OnboardingStep, 5> steps{OnboardingStep::welcome, OnboardingStep::demo,
                                                     OnboardingStep::accessibility, OnboardingStep::calendar,
                                                     OnboardingStep::unlocks};
    return steps;
}

int rawValue(OnboardingStep step) { return static_cast<int>(step); }

std::optional<OnboardingStep> onboardingStepFromRaw(long long raw)
{
    for (OnboardingStep step : allOnboardingSteps()) {
        if (rawValue(step) == raw) return step;
    }
    return std::nullopt;
}

QString name(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::welcome: return QStringLiteral("welcome");
    case OnboardingStep::demo: return QStringLiteral("demo");
    case OnboardingStep::accessibility: return QStringLiteral("accessibility");
    case OnboardingStep::calendar: return QStringLiteral("calendar");
    case OnboardingStep::unlocks: return QStringLiteral("unlocks");
    }
    return {};
}
