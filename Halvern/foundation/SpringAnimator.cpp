#include "foundation/SpringAnimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kMaxSubstep = 1.0 / 480;  // small enough for the stiffest spring the island uses
constexpr double kRestDistance = 1e-3;
constexpr double kRestSpeed = 1e-2;
}  // namespace

void SpringAnimator::animateTo(double target, Spring spring)
{
    if (spring.response <= 0) {
        jumpTo(target);
        return;
    }
    target_ = target;
    spring_ = spring;
    moving_ = value_ != target_ || velocity_ != 0;
}

void SpringAnimator::jumpTo(double value)
{
    value_ = value;
    target_ = value;
    velocity_ = 0;
    moving_ = false;
}

void SpringAnimator::step(double seconds)
{
    if (!moving_ || seconds <= 0) return;
    const double omega = 2 * std::numbers::pi / spring_.response;
    const double stiffness = omega * omega;
    const double damping = 2 * spring_.dampingFraction * omega;

    const int substeps = std::max(1, static_cast<int>(std::ceil(seconds / kMaxSubstep)));
    const double dt = seconds / substeps;
    for (int i = 0; i < substeps; ++i) {
        // Semi-implicit Euler: stable for a damped spring at this step size.
        const double acceleration = -stiffness * (value_ - target_) - damping * velocity_;
        velocity_ += acceleration * dt;
        value_ += velocity_ * dt;
    }
    if (std::abs(value_ - target_) < kRestDistance && std::abs(velocity_) < kRestSpeed) {
        jumpTo(target_);
    }
}
