#include "shell/island/OnboardingGlowRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace OnboardingGlow {

namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t kPeriod = 0x7EB08EDA39C9CB72ULL;
constexpr std::uint64_t kOffset = 0x3E08D64756AEB12BULL;
constexpr std::uint64_t kWobble = 0xBCB9652190787C9DULL;
constexpr std::uint64_t kTravel = 0xFD611DB4739396E4ULL;
constexpr std::uint64_t kColumn = 0xBF58476D1CE4E5B9ULL;
constexpr std::uint64_t kSize = 0x7C11AC8EAD5D6256ULL;
constexpr std::uint64_t kTint = 0x3B69F3FBCA42480FULL;

double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double toGamma(double c)
{
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

struct Lab {
    double L, a, b;
};

Lab toOKLab(const QColor& colour)
{
    const double r = toLinear(colour.redF()), g = toLinear(colour.greenF()), b = toLinear(colour.blueF());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

QColor fromOKLab(const Lab& lab, double alpha)
{
    const double l = std::pow(lab.L + 0.3963377774 * lab.a + 0.2158037573 * lab.b, 3);
    const double m = std::pow(lab.L - 0.1055613458 * lab.a - 0.0638541728 * lab.b, 3);
    const double s = std::pow(lab.L - 0.0894841775 * lab.a - 1.2914855480 * lab.b, 3);
    return QColor::fromRgbF(float(toGamma(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s)),
                            float(toGamma(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s)),
                            float(toGamma(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)), float(alpha));
}

}  // namespace

double fraction(std::uint64_t start, std::uint64_t ember)
{
    const std::uint64_t x = start + ember * kGolden;
    std::uint64_t z = x ^ (x >> 31);
    z *= 0x94D049BB133111EBULL;
    z ^= z >> 29;
    return double(z % 100000) / 100000.0;
}

QColor mixOKLab(const QColor& from, const QColor& to, double amount)
{
    const Lab a = toOKLab(from), b = toOKLab(to);
    const double t = std::clamp(amount, 0.0, 1.0);
    return fromOKLab({a.L + (b.L - a.L) * t, a.a + (b.a - a.a) * t, a.b + (b.b - a.b) * t},
                     from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

std::array<Ember, kEmberCount> embers(double seconds, double width, const QColor& brand)
{
    std::array<Ember, kEmberCount> result;
    constexpr double tau = 2 * std::numbers::pi;
    for (std::uint64_t i = 0; i < kEmberCount; ++i) {
        const double period = 4 + 3 * fraction(kPeriod, i);
        const double phase =
            std::fmod(std::fmod(seconds + fraction(kOffset, i) * period, period) + period, period) / period;
        const double wobble = std::sin(tau * fraction(kWobble, i) + tau * phase);
        const double travel = 90 + 40 * fraction(kTravel, i);
        const double x = width * (0.3 + 0.4 * fraction(kColumn, i)) + 8 * wobble;
        const double diameter = 1 + 1.2 * fraction(kSize, i);
        QColor colour = mixOKLab(brand, Qt::white, fraction(kTint, i));
        colour.setAlphaF(float(0.5 * std::sin(std::numbers::pi * phase)));
        result[i] = {QPointF(x, 4 + travel * phase), diameter, colour};
    }
    return result;
}

Geometry geometry(double islandWidth)
{
    const double width = std::min(islandWidth * 3, 720.0);
    return {width, islandWidth * 1.25, std::min(width, islandWidth * 1.7)};
}

double washOpacity(double flare) { return std::clamp(flare * 0.2, 0.0, 0.55); }
double lobeOpacity(double flare) { return std::clamp(flare * 0.32, 0.0, 0.55); }
double emberOpacity(double flare) { return std::clamp(flare, 0.0, 1.0); }

}  // namespace OnboardingGlow
