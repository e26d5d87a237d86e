#include "foundation/SpringAnimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kMaxSubstep = 1.0 / 480;  // fine enough for the island's usual springs
// A long gap between frames (a stalled event loop) needs no finer steps than this many.
constexpr double kMaxSmoothSubsteps = 4800;
// Semi-implicit Euler stays stable and close to the real motion only while one step covers a
// small part of the spring's period; a stiff spring takes more, shorter steps.
constexpr double kMaxRadiansPerSubstep = 0.05;
// A spring that would run through this many radians within one step has long since settled
// (even the island's bounciest springs decay to nothing in a few dozen): it lands at once.
constexpr double kSettledRadians = 2000;
constexpr double kRestDistance = 1e-3;
constexpr double kRestSpeed = 1e-2;
}  // namespace

void SpringAnimator::animateTo(double target, Spring spring)
{
    if (!std::isfinite(target)) return;  // nowhere to go; the current motion goes on
    if (!(spring.response > 0) || !std::isfinite(spring.response) || !std::isfinite(spring.dampingFraction)) {
        jumpTo(target);
        return;
    }
    target_ = target;
    spring_ = spring;
    moving_ = value_ != target_ || velocity_ != 0;
}

void SpringAnimator::jumpTo(double value)
{
    if (!std::isfinite(value)) return;
    value_ = value;
    target_ = value;
    velocity_ = 0;
    moving_ = false;
}

void SpringAnimator::step(double seconds)
{
    if (!moving_ || !(seconds > 0)) return;
    const double omega = 2 * std::numbers::pi / spring_.response;
    const double damping = 2 * std::max(0.0, spring_.dampingFraction) * omega;
    // The fastest rate in the motion: the oscillation, or the damping of an overdamped spring.
    const double rate = std::max(omega, damping);
    if (!(rate * seconds < kSettledRadians)) {
        jumpTo(target_);
        return;
    }
    const double stiffness = omega * omega;
    // Enough steps to be stable (at most kSettledRadians / kMaxRadiansPerSubstep) and smooth.
    const double stableSubsteps = std::ceil(rate * seconds / kMaxRadiansPerSubstep);
    const double smoothSubsteps = std::min(std::ceil(seconds / kMaxSubstep), kMaxSmoothSubsteps);
    const int substeps = std::max(1, static_cast<int>(std::max(stableSubsteps, smoothSubsteps)));
    const double dt = seconds / substeps;
    for (int i = 0; i < substeps; ++i) {
        const double acceleration = -stiffness * (value_ - target_) - damping * velocity_;
        velocity_ += acceleration * dt;
        value_ += velocity_ * dt;
    }
    const bool atRest = std::abs(value_ - target_) < kRestDistance && std::abs(velocity_) < kRestSpeed;
    // A state gone non-finite (a start far out of range) cannot move on: it lands on the target.
    if (atRest || !std::isfinite(value_) || !std::isfinite(velocity_)) jumpTo(target_);
}
