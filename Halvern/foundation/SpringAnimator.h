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
    explicit SpringAnimator(double value = 0) : value_(value), target_(value) {}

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
