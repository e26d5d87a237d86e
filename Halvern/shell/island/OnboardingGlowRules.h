#pragma once

#include <QColor>
#include <QPointF>

#include <array>
#include <cstdint>

// The warm glow that hangs under the island while the welcome window is open, and the embers
// drifting down from it, apart from their drawing. The embers are a pure function of the time:
// no particle is stored.
namespace OnboardingGlow {

struct Ember {
    QPointF centre;
    double diameter = 0;
    QColor colour;  // its alpha is the ember's opacity
};

inline constexpr int kEmberCount = 12;

// A fraction in [0, 1) from a stream's start word and an ember's number (64-bit wrapping).
double fraction(std::uint64_t start, std::uint64_t ember);
// `from` mixed with `to` by `amount` in the OKLab space.
QColor mixOKLab(const QColor& from, const QColor& to, double amount);
// The twelve embers at `seconds`, in a field `width` wide, tinted from `brand`.
std::array<Ember, kEmberCount> embers(double seconds, double width, const QColor& brand);

// The sizes, from the island's width: the glow W = min(3 x island, 720), the lobe 1.25 x the
// island, the ember field min(W, 1.7 x island).
struct Geometry {
    double width;
    double lobeWidth;
    double emberWidth;
};
Geometry geometry(double islandWidth);
// The opacities at an intensity: the wash min(0.2 f, 0.55), the lobe min(0.32 f, 0.55), the
// embers min(f, 1); never below 0.
double washOpacity(double flare);
double lobeOpacity(double flare);
double emberOpacity(double flare);

}  // namespace OnboardingGlow
