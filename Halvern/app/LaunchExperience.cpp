#include "app/LaunchExperience.h"

LaunchExperience routeLaunch(std::optional<OnboardingStep> pendingStep, const LaunchArguments& switches,
                             bool hasCompletedOnboarding, const std::optional<QVariant>& storedResumeStep)
{
    if (pendingStep) return LaunchExperience::onboarding(*pendingStep);
    if (switches.silentRelaunch) return LaunchExperience::greeting();
    if (switches.showOnboarding) return LaunchExperience::onboarding(OnboardingStep::welcome);
    if (storedResumeStep) {
        const std::optional<OnboardingStep> resume = resumeStepFromStored(*storedResumeStep);
        if (!hasCompletedOnboarding && resume) return LaunchExperience::onboarding(*resume);
        return LaunchExperience::endOnboardingAndGreet();
    }
    if (hasCompletedOnboarding) return LaunchExperience::greeting();
    return LaunchExperience::onboarding(OnboardingStep::welcome);
}

std::optional<OnboardingStep> resumeStepFromStored(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return onboardingStepFromRaw(stored.toLongLong());
    case QMetaType::QString:
        if (const auto raw = parseDecimalInteger(stored.toString())) return onboardingStepFromRaw(*raw);
        return std::nullopt;
    default: return std::nullopt;
    }
}
