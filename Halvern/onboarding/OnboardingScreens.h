#pragma once

#include "foundation/Scheduler.h"
#include "foundation/SpringAnimator.h"
#include "onboarding/OnboardingLook.h"
#include "sensing/PermissionsService.h"
#include "shell/kit/FrameTicker.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <set>
#include <vector>

class AppModel;
class AppSettings;
class DemoDirector;
class OnboardingLinkButton;
class OnboardingWideButton;
class QLineEdit;
class TransportButton;

// One screen of the welcome card, 440 x 512, under the card's top bar and above its dots.
class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The card moves to another step: the screen lets go of what it drives.
    virtual void leaving() {}
};

// The first step: the app, what it does, the pointer, gesture and key hints and the e-mail card.
// The step can be left forwards once an address was entered now, or given on an earlier visit.
class WelcomeScreen final : public OnboardingScreen {
    Q_OBJECT
public:
    // `notched`: the island hangs from a notch, which the hints name (else the island).
    // `submit` records and sends an address the first time one is given (see
    // OnboardingWindowController::submitEmail); `onContinue` asks the card for the next step.
    WelcomeScreen(AppSettings& settings, bool notched, OnboardingMotion motion,
                  std::function<void(const QString&)> submit, std::function<void()> onContinue,
                  QWidget* parent = nullptr);

    // The line under the app's name.
    static QString subtitle();
    // The row of hints over the keys: a click, which opens the island with any mouse, then the
    // touchpad's swipes and a drop.
    struct Hint {
        QString symbol;
        QString title;
        QString detail;
    };
    static std::vector<Hint> hints(bool notched);

    bool canContinue() const;
    // "Get Started" and Return in the field, when the gate is open.
    void getStarted();
    QLineEdit& emailField() const { return *email_; }
    OnboardingWideButton& startButton() const { return *start_; }
    // The confirmation row's text: "You're on the list." once the sign-up was accepted,
    // "Thanks." once an address was given; empty while the field shows.
    QString confirmation() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppSettings& settings_;
    std::vector<Hint> hints_;
    std::function<void(const QString&)> submit_;
    std::function<void()> onContinue_;
    QLineEdit* email_;
    OnboardingWideButton* start_;
};

// A feature tile of a permission screen.
struct RelatedTile {
    enum class Accessory { meter, badge, callDots, none };
    QString symbol;
    QString label;
    Accessory accessory = Accessory::none;
    double fraction = 0;  // meter
    QColor color;         // meter
    QString badge;        // badge
};

// The texts and tiles of a permission step.
struct PermissionStepContent {
    PermissionsService::Kind kind;
    QString purpose;
    QString caption;
    QString buttonTitle;
    std::vector<RelatedTile> related;

    // `notched`: the island hangs from a notch, which the texts name (else the island).
    static PermissionStepContent accessibility(bool notched);
    static PermissionStepContent calendar(bool notched);
};

// How the feature tiles come in when their row first shows: each icon grows from 0.86 of its
// size and fades in on the step spring, each accessory fades in on the bar spring; tile after
// tile 0.06 s apart, every accessory 0.16 s after its icon.
class TileEntrance {
public:
    static constexpr double kStagger = 0.06;
    static constexpr double kAccessoryLag = 0.16;
    static constexpr double kIconStartScale = 0.86;

    struct Look {
        double iconScale = kIconStartScale;
        double iconOpacity = 0;
        double accessoryOpacity = 0;
    };

    explicit TileEntrance(int tiles);

    // The row shows: the entrance begins. Only the first call counts.
    void start(Spring icon, Spring accessory);
    bool hasStarted() const { return started_; }
    // Advances by `seconds`; answers whether anything still moves or waits for its turn.
    bool step(double seconds);
    Look look(int tile) const;

private:
    struct Tile {
        SpringAnimator icon;
        SpringAnimator accessory;
    };
    static void follow(SpringAnimator& value, double delay, Spring spring, double before, double now);

    std::vector<Tile> tiles_;
    bool started_ = false;
    double elapsed_ = 0;
    Spring iconSpring_;
    Spring accessorySpring_;
};

// The steps that ask for one permission: what it is for, three tiles, the grant button and
// "Skip for now"; once granted, a green confirmation and "Continue". A grant seen while the
// screen shows, after a known refusal or absence, moves on by itself 0.9 s later; a status
// still being read that turns out granted is no grant. A permission this desktop does not have reads
// "Not available on this desktop".
class PermissionScreen final : public OnboardingScreen {
    Q_OBJECT
public:
    static constexpr double kAutoContinueDelay = 0.9;

    PermissionScreen(PermissionsService& permissions, PermissionStepContent content, OnboardingMotion motion,
                     std::function<void()> onContinue, QWidget* parent = nullptr);

    bool isGranted() const;
    OnboardingWideButton& grantButton() const { return *grant_; }
    OnboardingWideButton& continueButton() const { return *continue_; }
    OnboardingLinkButton& skipButton() const { return *skip_; }
    // The width a meter of `fraction` fills on its 54 point track.
    static double meterWidth(double fraction) { return 54 * fraction; }
    const TileEntrance& tileEntrance() const { return entrance_; }
    bool isAnimating() const { return ticker_.isTicking(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void statusesChanged();
    void layoutActions();
    // The status is known and is no grant (a status still being read is neither).
    bool isRefused() const;

    PermissionsService& permissions_;
    PermissionStepContent content_;
    OnboardingMotion motion_;
    TileEntrance entrance_;
    FrameTicker ticker_;
    std::function<void()> onContinue_;
    bool granted_ = false;
    // A status known not to be granted was seen: a grant from now on is the user's.
    bool sawRefusal_ = false;
    TaskHandle autoContinue_;
    OnboardingWideButton* grant_;
    OnboardingLinkButton* skip_;
    OnboardingWideButton* continue_;
};

// The last step: every further permission in one card, each with "Grant" or a check, and
// "Continue", which completes the wizard.
class UnlocksScreen final : public OnboardingScreen {
    Q_OBJECT
public:
    // `notched`: the island hangs from a notch, which the rows name (else the island).
    UnlocksScreen(PermissionsService& permissions, bool notched, OnboardingMotion motion,
                  std::function<void()> onContinue, QWidget* parent = nullptr);

    // Microphone, Full Disk Access, Screen Recording, Contacts, Browser control.
    static std::vector<PermissionsService::Kind> kinds();
    // What a row's trailing end shows.
    enum class Trailing { granted, onFinish, grant, unavailable };
    static Trailing trailing(const PermissionsService& permissions, PermissionsService::Kind kind);
    OnboardingWideButton* grantButton(PermissionsService::Kind kind) const;
    OnboardingWideButton& continueButton() const { return *continue_; }
    // The line under a row's title: what the permission is for, or, once its "Grant" was
    // pressed and it is still not granted, what to do to grant it.
    QString rowText(PermissionsService::Kind kind) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QRectF rowRect(int row) const;

    PermissionsService& permissions_;
    bool notched_;
    std::vector<OnboardingWideButton*> grants_;
    std::set<PermissionsService::Kind> asked_;  // whose "Grant" was pressed
    OnboardingWideButton* continue_;
};

// The tour step: the caption of the beat on the island, a progress bar with "N / M", and the
// controls that step through the tour. Entering starts or resumes the tour; leaving cancels it.
// Every press of "Next" moves on, also one while a beat still plays.
class DemoScreen final : public OnboardingScreen {
    Q_OBJECT
public:
    DemoScreen(DemoDirector& demo, AppModel& model, std::function<void()> onContinue, QWidget* parent = nullptr);
    ~DemoScreen() override;

    void leaving() override;

    bool isFinished() const;
    QString introLine() const;
    QString displayCaption() const;
    QString displaySubcaption() const;
    double fraction() const;
    // "N / M" of the counter.
    QString counter() const;
    OnboardingWideButton& advanceButton() const { return *advance_; }
    void pressAdvance();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    DemoDirector& demo_;
    AppModel& model_;
    std::function<void()> onContinue_;
    bool left_ = false;
    TransportButton* previous_;
    TransportButton* replay_;
    OnboardingWideButton* advance_;
};
