#pragma once

#include "core/GreetingController.h"
#include "foundation/SpringAnimator.h"
#include "shell/island/OnboardingGlowRules.h"
#include "shell/kit/FrameTicker.h"

#include <QColor>
#include <QImage>
#include <QLoggingCategory>
#include <QPointF>
#include <QRegion>
#include <QWidget>

#include <array>
#include <cstdint>

// The welcome window's and its glow's log.
Q_DECLARE_LOGGING_CATEGORY(lcOnboarding)

namespace OnboardingGlow {

// The glow's intensity on its way to the model's level: at once, easing out over a duration or
// on a spring, as the level's transition says. A new level starts from wherever it is now.
class Flare {
public:
    using Transition = GreetingController::GlowTransition;

    explicit Flare(double level);

    void moveTo(double level, const Transition& transition);
    // Advances by `seconds`; answers whether it still moves.
    bool step(double seconds);
    double value() const;
    bool isMoving() const;

private:
    Transition::Kind kind_ = Transition::Kind::jump;
    SpringAnimator spring_;  // the level at rest and on a spring
    double from_ = 0;        // easing out
    double to_ = 0;
    double duration_ = 0;
    double elapsed_ = 0;
};

}  // namespace OnboardingGlow

class AppModel;

// The glow and its embers under the island, shown while the welcome window is open. It lies
// outside the island, so it shows only where a compositor blends the panel with the desktop:
// without one it stays off (said once in the log) and the island's shape is unchanged. It fades
// in and out on the revealing spring; faded out it hides. Frames tick only while it shows.
class OnboardingGlowView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 170;
    static constexpr double kWashHeight = 64;
    static constexpr double kLobeHeight = 96;
    static constexpr double kBreathSeconds = 4;
    // The wash and the lobe breathe over 8 s: drawn again this often while only they change;
    // the embers move every frame and repaint their own circles.
    static constexpr double kBreathFrame = 1.0 / 15;

    OnboardingGlowView(AppModel& model, QWidget* parent);

    // The intensity drawn now, on its way to the model's level.
    double flare() const { return flare_.value(); }
    // Fades the glow in (showing it first) or out (hiding it once gone).
    void fadeIn();
    void fadeOut();
    // How much of it shows, 0 to 1, and whether it is on its way out.
    double presence() const;
    bool isFadingOut() const { return presence_.target() == 0; }

    // Hangs the glow under an island of `island` (in the parent's coordinates).
    void place(const QRectF& island, bool floating);
    // Whether the window blends translucent pixels; without that the glow is off.
    static bool compositorAvailable(const QWidget& widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const QImage& softEllipse(QImage& cache, QSizeF size, double blur);
    bool step(double seconds);
    // Where the embers are drawn now, in this view's coordinates.
    std::array<QRectF, OnboardingGlow::kEmberCount> emberRects() const;
    QRegion emberArea() const;

    AppModel& model_;
    double islandWidth_ = 200;
    double seconds_ = 0;   // since the glow came on screen
    double breathAt_ = 0;  // the time the wash and the lobe were last drawn for
    QRegion embersDrawn_;  // where the last frame drew the embers
    OnboardingGlow::Flare flare_;
    SpringAnimator presence_{1};
    FrameTicker ticker_;
    QImage wash_;
    QImage lobe_;
};
