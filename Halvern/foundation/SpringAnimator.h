#pragma once

// A spring: `response` is the period of the undamped oscillation in seconds,
// `dampingFraction` 1 is critically damped, below 1 overshoots.
struct Spring {
    double response = 0.5;
    double dampingFraction = 0.825;

    // The same spring with its response stretched by `factor` (the animation-speed setting).
    Spring scaled(double factor) const { return {response * factor, dampingFraction}; }
};

// One animated value driven by a spring. Retargeting keeps the current velocity, so a
// change of mind mid-flight stays smooth; a response of 0 or less (or not finite) jumps at
// once. Any response is stepped stably, and a spring always comes to rest: a state that is no
// longer finite lands on the target. A target that is not finite is ignored.
class SpringAnimator {
public:
    explicit SpringAnimator(double value = 0)
        : value_(value)
        , target_(value)
    {
    }

    void animateTo(double target, Spring spring);
    void jumpTo(double value);
    // Advances the motion by `seconds`; does nothing once settled.
    void step(double seconds);

    double value() const { return value_; }
    double velocity() const { return velocity_; }
    double target() const { return target_; }
    bool isMoving() const { return moving_; }

private:
    double value_;
    double target_;
    double velocity_ = 0;
    Spring spring_;
    bool moving_ = false;
};

// The island's springs, each named after the motion it gives and the one place its numbers
// live. `speed` is the animation-speed setting (AppSettings::animationSpeed): it stretches
// every response alike, so a slower setting slows the whole island evenly.
namespace Springs {

// A change that keeps the island's size: a peek replacing a peek, a new accessory or flank
// widths, content reflowing in place, the onboarding glow settling back.
constexpr Spring settle(double speed) { return {speed * 0.96, 0.74}; }
// The island growing into a larger presentation (compact, hover, peek, expanded in that order).
constexpr Spring grow(double speed) { return {speed * 1.02, 0.7}; }
// The island shrinking back: critically damped, so it never overshoots below its target.
constexpr Spring shrink(double speed) { return {speed * 0.84, 1.0}; }
// The tray opened by a gesture: quicker than a growth and barely bouncing.
constexpr Spring tray(double speed) { return {speed * 0.62, 0.86}; }
// A progress ring gliding to a new level. The one spring the speed setting leaves alone: a
// level is a reading, and a slow setting must not make it lag behind what it reports.
inline constexpr Spring progress{0.35, 0.85};
// The download accessory following the bytes received: brisk, with a small bounce.
constexpr Spring download(double speed) { return {speed * 0.7, 0.8}; }
// Something appearing or vanishing in place (the tray's selection count, its drop overlay):
// brisk, with a small bounce.
constexpr Spring reveal(double speed) { return {speed * 0.7, 0.8}; }

}  // namespace Springs
