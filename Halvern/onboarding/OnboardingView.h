#pragma once

#include "foundation/Scheduler.h"
#include "foundation/SpringAnimator.h"
#include "onboarding/OnboardingScreens.h"
#include "onboarding/OnboardingStep.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AppModel;
class FrameTicker;
class OnboardingLinkButton;
class PermissionsService;
class SwipeNavigationMonitor;

// The whole content of the welcome window: a dark rounded card of 440 x 512 that shows one
// screen per step, a back chevron and "Skip" along its top and progress dots along its bottom.
// It moves on through the screens' own continues, two-finger swipes and step commands, reports
// every step to the model and to the stored resume step, and keeps the permission statuses
// fresh while it is on screen.
class OnboardingView final : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // Ends the wizard (the controller's finish).
        std::function<void()> onComplete;
        // Records and sends an address given on the welcome step.
        std::function<void(const QString&)> submitEmail;
    };

    static constexpr QSize kSize{440, 512};
    static constexpr double kCornerRadius = 22;
    // A screen sliding in grows from this much of its size as it fades in.
    static constexpr double kInsertionScale = 0.985;

    OnboardingView(AppModel& model, PermissionsService& permissions, OnboardingStep start, Hooks hooks,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingStep step() const { return step_; }
    bool wentBack() const { return goingBack_; }
    OnboardingScreen* screen() const { return screen_; }
    OnboardingLinkButton& backButton() const { return *back_; }
    OnboardingLinkButton& skipButton() const { return *skip_; }
    // Whether a screen is still sliding (or the wide dot gliding, or the top bar fading) into place.
    bool isSliding() const;

    // Goes to the step after `from` when that is the step on show; the welcome step waits for
    // an e-mail address, the last step has none after it.
    void advance(OnboardingStep from);
    // Goes to the step before; nothing on the first.
    void goBack();
    // A step command: "finish" ends the wizard; a step is shown, the e-mail gate aside.
    void apply(const OnboardingCommand& command);
    // The last step's continue: all five steps done, then the wizard ends.
    void completeFromLastStep();

    // The progress of a step: its raw value / 5.
    static double progress(OnboardingStep step) { return rawValue(step) / 5.0; }
    // Where the dots lie: the current one 15 x 5, the others 5 x 5, 6 apart, centred, 13 above
    // the card's bottom.
    static std::vector<QRectF> dotRects(OnboardingStep current, double cardWidth, double cardHeight);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setStep(OnboardingStep step, bool back);
    void buildScreen();
    void reportProgress();
    // Fades the back chevron and "Skip" towards the step's top bar on the bar spring; at once
    // when the card is first built.
    void updateChrome(bool animated);
    // Draws the top bar's buttons at their fades; a button faded all the way out is hidden.
    void showChrome();
    void setWatching(bool watching);
    OnboardingMotion motion() const;

    AppModel& model_;
    PermissionsService& permissions_;
    Hooks hooks_;
    OnboardingStep step_;
    bool goingBack_ = false;
    bool watching_ = false;
    QPointer<OnboardingScreen> screen_;
    QPointer<OnboardingScreen> leavingScreen_;
    OnboardingLinkButton* back_;
    OnboardingLinkButton* skip_;
    SwipeNavigationMonitor* swipes_;
    // The slide between screens: 0 at rest, 1 at the start of a slide.
    SpringAnimator slide_{0};
    SpringAnimator dot_{0};
    SpringAnimator backFade_{0};
    SpringAnimator skipFade_{0};
    std::unique_ptr<FrameTicker> ticker_;
};
