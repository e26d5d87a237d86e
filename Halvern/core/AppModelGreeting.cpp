// The greeting peek and the celebration when onboarding is finished.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"

using island::IslandActivity;
using island::IslandPresentation;

namespace {

constexpr double kGreetingDuration = 4.6;
constexpr double kCelebrationGreetingDuration = 6.0;
// Greetings from launch, wake and unlock come at most this often.
constexpr double kGreetingSpacing = 20.0;

constexpr double kGlowNormal = 1.0;
constexpr double kGlowFlared = 2.0;
constexpr double kGlowFaded = 0.0;
constexpr double kFlareTime = 0.5;
// The celebration's timeline, each step after the one before.
constexpr double kFadeAfter = 0.85;
constexpr double kFadeTime = 1.6;
constexpr double kFinishAfterFade = 3.75;
constexpr double kResetAfterFinish = 0.8;

}  // namespace

void AppModel::greetOnLaunch()
{
    if (isRunning_) greet();
}

bool AppModel::isGreetingShown() const
{
    return presentation_ == IslandPresentation::peek(IslandActivity::home);
}

void AppModel::showGreeting(double duration)
{
    // Forced: the greeting replaces any peek; a pinned island still refuses it.
    presentTransient({IslandActivity::home, QStringLiteral("hello"), QStringLiteral("Welcome to Lumeva"), std::nullopt,
                      QStringLiteral("hand.wave.fill"), false, true, duration, std::nullopt});
}

void AppModel::removeGreeting()
{
    dismissTask_.cancel();
    endPeek();
}

void AppModel::greet()
{
    if (!isRunning_ || systemScreenLocked_ || presentation_.isExpanded()) return;
    if (scheduler_.now() - lastGreetAt_ <= kGreetingSpacing) return;
    showGreeting(kGreetingDuration);
    // A greeting refused by the pin does not start the spacing.
    if (isGreetingShown()) lastGreetAt_ = scheduler_.now();
}

void AppModel::presentOnboardingHello()
{
    if (!onboardingProgress_ || isCelebratingOnboarding_ || isGreetingShown()) return;
    if (isDemoRunning && isDemoRunning()) return;
    if (isPinnedOpen_) return;
    showGreeting(kGreetingDuration);
}

void AppModel::onOnboardingProgressSet(bool set)
{
    if (set) {
        presentOnboardingHello();
        return;
    }
    // The window closed: its greeting goes too. The celebration's own greeting is ended by the
    // celebration, which leaves it under the pointer.
    if (!isGreetingShown() || isCelebratingOnboarding_) return;
    if (celebrationGreeting_ && transientActivity_ && transientActivity_->bump == *celebrationGreeting_) return;
    removeGreeting();
}

void AppModel::setCelebratingOnboarding(bool celebrating)
{
    isCelebratingOnboarding_ = celebrating;
    emit isCelebratingOnboardingChanged(celebrating);
}

void AppModel::setOnboardingGlow(double level, GlowTransition transition)
{
    onboardingGlowLevel_ = level;
    onboardingGlowTransition_ = transition;
    emit onboardingGlowLevelChanged(level);
}

void AppModel::celebrateOnboardingSetup()
{
    if (isCelebratingOnboarding_ || !onboardingProgress_) return;
    setCelebratingOnboarding(true);
    setOnboardingProgress(1.0);
    setOnboardingGlow(kGlowFlared, GlowTransition::easeOut(kFlareTime));
    showGreeting(kCelebrationGreetingDuration);
    celebrationGreeting_.reset();
    if (isGreetingShown()) celebrationGreeting_ = transientActivity_->bump;

    onboardingCelebrationTask_ = scheduler_.after(kFadeAfter, [this] {
        setOnboardingGlow(kGlowFaded, GlowTransition::easeOut(kFadeTime));
        onboardingCelebrationTask_ = scheduler_.after(kFinishAfterFade, [this] {
            finishOnboardingCelebration();
            onboardingCelebrationTask_ = scheduler_.after(kResetAfterFinish, [this] {
                // The glow is gone by now; it is ready at its normal level for the next time.
                setOnboardingGlow(kGlowNormal, GlowTransition::jump());
            });
        });
    });
}

void AppModel::finishOnboardingCelebration()
{
    setOnboardingProgress(std::nullopt);
    setCelebratingOnboarding(false);
    // Under the pointer or pinned the greeting stays and ends by the hover rules; otherwise it
    // shrinks away on the presentation's shrinking spring.
    if (isGreetingShown() && !isHovered_ && !isPinnedOpen_) removeGreeting();
    refreshCompactAccessory();
}

void AppModel::cancelOnboardingCelebration()
{
    const bool wasCelebrating = isCelebratingOnboarding_;
    onboardingCelebrationTask_.cancel();
    setCelebratingOnboarding(false);
    setOnboardingGlow(kGlowNormal, GlowTransition::onSpring(Springs::settle(settings_.animationSpeed())));
    if (wasCelebrating && isGreetingShown()) removeGreeting();
}
