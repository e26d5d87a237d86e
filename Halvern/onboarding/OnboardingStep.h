#pragma once

#include <QString>

#include <array>
#include <optional>

// The steps of the first-run wizard, in order. The raw values are what the launch switch
// "--onboarding-step" and the stored resume step carry.
enum class OnboardingStep { welcome = 0, demo = 1, accessibility = 2, calendar = 3, unlocks = 4 };

// Every step, in raw-value order.
const std::array<OnboardingStep, 5>& allOnboardingSteps();
int rawValue(OnboardingStep step);
// The step with that raw value; none for any other number, negative ones included. Every
// reader of a step number goes through here.
std::optional<OnboardingStep> onboardingStepFromRaw(long long raw);
// The case name: "welcome", "demo", "accessibility", "calendar", "unlocks".
QString name(OnboardingStep step);

// The settings key under which the wizard keeps the raw value of the step it shows, so that
// a later launch resumes there; removed when onboarding ends.
inline const QString onboardingResumeStepKey = QStringLiteral("onboardingResumeStep");

// A step command another process sends the open wizard: end it, or show a step.
struct OnboardingCommand {
    enum class Kind { finish, showStep };
    Kind kind = Kind::finish;
    OnboardingStep step = OnboardingStep::welcome;  // for showStep

    static OnboardingCommand finish() { return {}; }
    static OnboardingCommand show(OnboardingStep step) { return {Kind::showStep, step}; }
    friend bool operator==(const OnboardingCommand&, const OnboardingCommand&) = default;
};
