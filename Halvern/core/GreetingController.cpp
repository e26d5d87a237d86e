#include "core/GreetingController.h"

#include "foundation/AppSettings.h"

using island::IslandActivity;
using island::IslandPresentation;

namespace {

constexpr double kGreetingDuration = 4.6;
constexpr double kCelebrationGreetingDuration = 6.0;
// Greetings from launch, wake and unlock come at most this often.
constexpr double kGreetingSpacing = 20.0;
constexpr double kGreetAfterUnlock = 0.45;
constexpr double kGreetAfterWake = 0.9;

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

GreetingController::GreetingController(AppSettings& settings, Scheduler& scheduler, IslandStage& island,
                                       QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , scheduler_(scheduler)
    , island_(island)
{
}

bool GreetingController::isGreetingShown() const
{
    return island_.presentation() == IslandPresentation::peek(IslandActivity::home);
}

void GreetingController::showGreeting(double duration)
{
    // Forced: the greeting replaces any peek; a pinned island still refuses it.
    island_.presentTransient({.kind = IslandActivity::home,
                              .title = QStringLiteral("hello"),
                              .subtitle = QStringLiteral("Welcome to Lumeva"),
                              .symbol = QStringLiteral("hand.wave.fill"),
                              .force = true,
                              .duration = duration});
}

void GreetingController::greet()
{
    if (!island_.isRunning() || island_.systemScreenLocked() || island_.presentation().isExpanded()) return;
    if (scheduler_.now() - lastGreetAt_ <= kGreetingSpacing) return;
    showGreeting(kGreetingDuration);
    // A greeting refused by the pin does not start the spacing.
    if (isGreetingShown()) lastGreetAt_ = scheduler_.now();
}

void GreetingController::greetAfterUnlock()
{
    unlockGreetTask_ = scheduler_.after(kGreetAfterUnlock, [this] { greet(); });
}

void GreetingController::greetAfterWake()
{
    wakeGreetTask_ = scheduler_.after(kGreetAfterWake, [this] { greet(); });
}

void GreetingController::cancelPendingGreetings()
{
    unlockGreetTask_.cancel();
    wakeGreetTask_.cancel();
}

void GreetingController::setOnboardingProgress(std::optional<double> progress)
{
    onboardingProgress_ = progress;
    emit onboardingProgressChanged();
}

void GreetingController::presentOnboardingHello()
{
    if (!onboardingProgress_ || isCelebrating_ || isGreetingShown()) return;
    if (isDemoRunning && isDemoRunning()) return;
    if (island_.isPinnedOpen()) return;
    showGreeting(kGreetingDuration);
}

void GreetingController::onboardingWindowShown(bool shown)
{
    if (shown) {
        presentOnboardingHello();
        return;
    }
    // The window closed: its greeting goes too. The celebration's own greeting is ended by the
    // celebration, which leaves it under the pointer.
    if (!isGreetingShown() || isCelebrating_) return;
    const auto& peek = island_.transientActivity();
    if (celebrationGreeting_ && peek && peek->bump == *celebrationGreeting_) return;
    island_.removePeek();
}

void GreetingController::onboardingRestarted()
{
    if (isCelebrating_) cancelCelebration();
}

void GreetingController::setCelebrating(bool celebrating)
{
    isCelebrating_ = celebrating;
    emit isCelebratingChanged(celebrating);
}

void GreetingController::setGlow(double level, GlowTransition transition)
{
    glowLevel_ = level;
    glowTransition_ = transition;
    emit glowLevelChanged(level);
}

void GreetingController::celebrateOnboardingSetup()
{
    if (isCelebrating_ || !onboardingProgress_) return;
    setCelebrating(true);
    setOnboardingProgress(1.0);
    setGlow(kGlowFlared, GlowTransition::easeOut(kFlareTime));
    showGreeting(kCelebrationGreetingDuration);
    celebrationGreeting_.reset();
    if (isGreetingShown() && island_.transientActivity()) celebrationGreeting_ = island_.transientActivity()->bump;

    celebrationTask_ = scheduler_.after(kFadeAfter, [this] {
        setGlow(kGlowFaded, GlowTransition::easeOut(kFadeTime));
        celebrationTask_ = scheduler_.after(kFinishAfterFade, [this] {
            finishCelebration();
            celebrationTask_ = scheduler_.after(kResetAfterFinish, [this] {
                // The glow is gone by now; it is ready at its normal level for the next time.
                setGlow(kGlowNormal, GlowTransition::jump());
            });
        });
    });
}

void GreetingController::finishCelebration()
{
    setOnboardingProgress(std::nullopt);
    setCelebrating(false);
    // Under the pointer or pinned the greeting stays and ends by the hover rules; otherwise it
    // shrinks away on the presentation's shrinking spring.
    if (isGreetingShown() && !island_.isHovered() && !island_.isPinnedOpen()) island_.removePeek();
    island_.refreshCompactAccessory();
}

void GreetingController::cancelCelebration()
{
    const bool wasCelebrating = isCelebrating_;
    celebrationTask_.cancel();
    setCelebrating(false);
    setGlow(kGlowNormal, GlowTransition::onSpring(Springs::settle(settings_.animationSpeed())));
    if (wasCelebrating && isGreetingShown()) island_.removePeek();
}
