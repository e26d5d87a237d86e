#pragma once

#include "foundation/Scheduler.h"
#include "onboarding/OnboardingStep.h"
#include "onboarding/OnboardingView.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class PermissionsService;
class QNetworkAccessManager;
class QWindow;

// The first-run wizard's window, "Welcome to Lumeva", below the top centre of the screen: a
// frameless window that takes the focus and holds the dark card (OnboardingView). While it is
// open the model's onboarding progress is set and the island glows. Escape closes it and the
// next launch resumes at the step it showed; completing it records onboarding as done, asks for
// a fresh lock-screen weather reading, hands the island to the closing celebration and, when a
// grant still waits for a new process, relaunches the app.
class OnboardingWindowController final : public QObject {
    Q_OBJECT
public:
    // Seconds after completion at which the lock-screen weather is read again, and after which a
    // pending relaunch happens (during the celebration, otherwise).
    static constexpr double kWeatherRefreshDelay = 8.0;
    static constexpr double kRelaunchAfterCelebration = 4.5;
    static constexpr double kRelaunchDelay = 1.0;

    explicit OnboardingWindowController(AppModel& model, QObject* parent = nullptr);
    ~OnboardingWindowController() override;

    // Restarts the app with the given arguments (the app's relaunch); none set: nothing happens.
    std::function<void(const QStringList& arguments)> relaunch;
    // Sends the "email" check-in with the address (the app's check-in); none set: nothing.
    std::function<void(const QString& address)> checkInEmail;
    // Whether a compositor blends translucent windows; without one the window is cut to the card.
    std::function<bool()> hasCompositor;
    // Hands a drag of the window's background to the window system; none set: the window's own
    // startSystemMove(). False: the window follows the pointer by hand.
    std::function<bool(QWindow& window)> startSystemMove;

    // Opens the wizard at `startStep`, or brings the open one to the front (it keeps its step).
    void present(OnboardingStep startStep);
    // A step command from another process; ignored while no wizard is open.
    void apply(const OnboardingCommand& command);
    // The wizard's completion.
    void finish();
    // Records and sends an e-mail address from the welcome step: once per installation, and
    // only a valid one. The sign-up's answer sets `onboardingEmailSubmitted`, even after the
    // window has gone.
    void submitEmail(const QString& text);

    bool isOpen() const { return window_ != nullptr; }
    QWidget* window() const { return window_; }
    OnboardingView* view() const { return view_; }
    // The step the open window shows.
    std::optional<OnboardingStep> step() const;
    // The permissions every screen shows and asks for: read when first asked for (the launch has
    // no use for them while no wizard shows), then kept for the life of the process.
    PermissionsService& permissions();
    // Whether a delayed action of the controller (weather, relaunch) is pending.
    bool hasPendingWork() const { return weatherTask_.isActive() || relaunchTask_.isActive(); }

    // Where a window of `size` goes on a screen with this full and available area: 310 points
    // below the top of the screen (20 below the available area's top when that is lower),
    // centred; kept 20 points above the available area's bottom where it can be.
    static QPoint placement(QSize size, const QRect& screen, const QRect& available);

private:
    void windowClosed();
    QNetworkAccessManager& network();

    AppModel& model_;
    std::unique_ptr<PermissionsService> permissions_;
    QPointer<QWidget> window_;
    QPointer<OnboardingView> view_;
    bool didFinish_ = false;
    TaskHandle weatherTask_;
    TaskHandle relaunchTask_;
    std::unique_ptr<QNetworkAccessManager> network_;
};
