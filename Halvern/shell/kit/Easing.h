#pragma once

// Timing curves for motions that run a fixed time rather than on a spring.
namespace Easing {

// The standard ease-out curve (cubic Bézier (0, 0), (0.58, 1)): quick at first, settling gently.
// `progress` is clamped to [0, 1].
double easeOut(double progress);

}  // namespace Easing
