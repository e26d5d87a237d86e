#pragma once

#include "onboarding/OnboardingStep.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

class AppModel;

// The first-run wizard's window, "Welcome to Lumeva", below the top centre of the screen.
// The wizard's screens are still to be built: for now the window names the step it was opened
// at. While it is open the model's onboarding progress is set; closing it (Escape, or the
// window's close) clears the progress and leaves onboarding incomplete.
class OnboardingWindowController final : public QObject {
    Q_OBJECT
public:
    explicit OnboardingWindowController(AppModel& model, QObject* parent = nullptr);
    ~OnboardingWindowController() override;

    // Opens the wizard at `startStep`, or brings the open one to the front (it keeps its step).
    void present(OnboardingStep startStep);

    bool isOpen() const { return window_ != nullptr; }
    QWidget* window() const { return window_; }
    // The step the open window shows.
    std::optional<OnboardingStep> step() const { return step_; }

    // Where a window of `size` goes on a screen with this full and available area: 310 points
    // below the top of the screen (20 below the available area's top when that is lower),
    // centred; kept 20 points above the available area's bottom where it can be.
    static QPoint placement(QSize size, const QRect& screen, const QRect& available);

private:
    void windowClosed();

    AppModel& model_;
    QPointer<QWidget> window_;
    std::optional<OnboardingStep> step_;
};
