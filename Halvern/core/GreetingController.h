#pragma once

#include "core/IslandStage.h"
#include "foundation/Scheduler.h"
#include "foundation/SpringAnimator.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

class AppSettings;

// The island's greetings: the hello peek at launch, after unlock and wake (spaced out), the
// hello while the onboarding window is open, and the celebration with the glow under the
// notch when onboarding is finished.
class GreetingController final : public QObject {
    Q_OBJECT
public:
    // How the glow under the notch moves to a new level: at once, easing out over a
    // duration, or on a spring.
    struct GlowTransition {
        enum class Kind { jump, easeOut, spring };
        Kind kind = Kind::jump;
        double duration = 0;  // easeOut
        Spring spring;        // spring

        static GlowTransition jump() { return {}; }
        static GlowTransition easeOut(double seconds) { return {Kind::easeOut, seconds, {}}; }
        static GlowTransition onSpring(Spring s) { return {Kind::spring, 0, s}; }
        friend bool operator==(const GlowTransition& a, const GlowTransition& b)
        {
            return a.kind == b.kind && a.duration == b.duration && a.spring.response == b.spring.response &&
                   a.spring.dampingFraction == b.spring.dampingFraction;
        }
    };

    GreetingController(AppSettings& settings, Scheduler& scheduler, IslandStage& island, QObject* parent = nullptr);

    // Greets now, unless greeted within the last 20 s, locked, expanded or stopped.
    void greet();
    void greetAfterUnlock();
    void greetAfterWake();
    // The pending unlock and wake greetings are dropped.
    void cancelPendingGreetings();

    // Progress of the onboarding window (0 to 1) while it is open.
    std::optional<double> onboardingProgress() const { return onboardingProgress_; }
    void setOnboardingProgress(std::optional<double> progress);
    // The window opened or closed (progress set or cleared): its greeting comes or goes.
    void onboardingWindowShown(bool shown);
    // A new run of the wizard (progress back at 0) aborts a celebration.
    void onboardingRestarted();

    // Shows the greeting when the onboarding window opens.
    void presentOnboardingHello();
    // The wizard is finished: the glow flares and fades, the island greets.
    void celebrateOnboardingSetup();
    bool isCelebrating() const { return isCelebrating_; }

    // The flare of the glow: 1 normal, 2 flared, 0 faded; the view moves to it as
    // `glowTransition` says.
    double glowLevel() const { return glowLevel_; }
    GlowTransition glowTransition() const { return glowTransition_; }

    // Whether the demo tour runs; the onboarding hello stays away meanwhile.
    std::function<bool()> isDemoRunning;

signals:
    void onboardingProgressChanged();
    void isCelebratingChanged(bool celebrating);
    void glowLevelChanged(double level);

private:
    bool isGreetingShown() const;
    void showGreeting(double duration);
    void finishCelebration();
    void cancelCelebration();
    void setCelebrating(bool celebrating);
    void setGlow(double level, GlowTransition transition);

    AppSettings& settings_;
    Scheduler& scheduler_;
    IslandStage& island_;

    double lastGreetAt_ = -1e300;  // continuous clock
    TaskHandle unlockGreetTask_;
    TaskHandle wakeGreetTask_;
    std::optional<double> onboardingProgress_;
    bool isCelebrating_ = false;
    double glowLevel_ = 1.0;
    GlowTransition glowTransition_;
    TaskHandle celebrationTask_;
    // The bump of the celebration's own greeting, which the celebration ends itself.
    std::optional<std::int64_t> celebrationGreeting_;
};
