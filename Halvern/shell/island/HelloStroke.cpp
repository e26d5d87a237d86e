#include "shell/island/HelloStroke.h"

#include <QPointF>

#include <algorithm>
#include <array>
#include <cmath>

namespace HelloStroke {

namespace {

constexpr double kMinX = -145.66, kMinY = -46.94, kWidth = 283.93, kHeight = 93.89;

constexpr std::array<QPointF, 22> kVertices{{
    {-145.66, 43.75}, {-81.85, -26.16}, {-101.43, -23.01}, {-109.6, 40.56}, {-85.85, 1.75},  {-69, 40.3},
    {-26.87, 10.94},  {-50.02, 11.97},  {-23.54, 40.58},   {23.94, -26.08}, {6.57, -29.4},   {12.96, 41.58},
    {67.09, -23.78},  {50.23, -30.67},  {59.94, 41.33},    {102.9, -0.05},  {118.53, 21.03}, {95.81, 40.94},
    {83.42, 17.07},   {102.9, -0.05},   {124.15, 5.2},     {138.27, -2.92},
}};
constexpr std::array<QPointF, 22> kInTangents{{
    {0, 0},         {-4.26, 36.43}, {2.85, -21.12}, {0, 0},         {-18.13, -1.79}, {-22.98, -0.26},
    {-0.77, 11.74}, {5.66, -16.85}, {-20.04, 4.32}, {-1.45, 15.25}, {7.15, -14.3},   {-24.2, -4.5},
    {-2.81, 17.87}, {8.42, -15.28}, {-32.09, 2.75}, {-25.98, 2.31}, {0.85, -11.11},  {10.85, 1.53},
    {-2.59, 8.9},   {-6.24, 0.17},  {-7.92, 0.13},  {0, 0},
}};
constexpr std::array<QPointF, 22> kOutTangents{{
    {0, 0},         {2.43, -20.78}, {-2.33, 17.26}, {0, 0},         {19.91, 2.33},  {20.43, 0.23},
    {0.88, -13.54}, {-5.2, 15.49},  {30.88, -6.66}, {1.53, -16.09}, {-6.68, 13.36}, {28.85, 5.36},
    {2.72, -17.29}, {-9.07, 16.45}, {26.81, -2.3},  {11.66, -1.04}, {-0.89, 11.62}, {-9.91, -1.4},
    {3.19, -10.98}, {8.87, -0.24},  {7.03, -0.11},  {0, 0},
}};

struct Cubic {
    QPointF p0, c1, c2, p1;

    QPointF at(double t) const
    {
        const double u = 1 - t;
        return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p1;
    }
    // The part from 0 to t (de Casteljau).
    Cubic head(double t) const
    {
        const QPointF a = p0 + (c1 - p0) * t, b = c1 + (c2 - c1) * t, c = c2 + (p1 - c2) * t;
        const QPointF d = a + (b - a) * t, e = b + (c - b) * t;
        return {p0, a, d, d + (e - d) * t};
    }
};

constexpr int kSamples = 48;

std::array<Cubic, 21> segments(const QRectF& rect)
{
    const double s = scale(rect);
    const QPointF offset(rect.center().x() - s * (kMinX + kWidth / 2), rect.center().y() - s * (kMinY + kHeight / 2));
    const auto map = [&](QPointF p) { return offset + p * s; };
    std::array<Cubic, 21> result;
    for (std::size_t k = 1; k < 22; ++k) {
        result[k - 1] = {map(kVertices[k - 1]), map(kVertices[k - 1] + kOutTangents[k - 1]),
                         map(kVertices[k] + kInTangents[k]), map(kVertices[k])};
    }
    return result;
}

// The arc length at each of the samples of a cubic, from 0.
std::array<double, kSamples + 1> lengths(const Cubic& cubic)
{
    std::array<double, kSamples + 1> result{};
    QPointF previous = cubic.p0;
    for (int i = 1; i <= kSamples; ++i) {
        const QPointF point = cubic.at(double(i) / kSamples);
        result[std::size_t(i)] =
            result[std::size_t(i - 1)] + std::hypot(point.x() - previous.x(), point.y() - previous.y());
        previous = point;
    }
    return result;
}

}  // namespace

double scale(const QRectF& rect) { return std::min(rect.height() / kHeight, rect.width() / kWidth); }

QPainterPath path(const QRectF& rect)
{
    const auto cubics = segments(rect);
    QPainterPath result(cubics[0].p0);
    for (const Cubic& c : cubics) result.cubicTo(c.c1, c.c2, c.p1);
    return result;
}

QPainterPath trimmed(const QRectF& rect, double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    const auto cubics = segments(rect);
    std::array<std::array<double, kSamples + 1>, 21> tables;
    double total = 0;
    for (std::size_t i = 0; i < cubics.size(); ++i) {
        tables[i] = lengths(cubics[i]);
        total += tables[i].back();
    }
    QPainterPath result(cubics[0].p0);
    double left = total * fraction;
    for (std::size_t i = 0; i < cubics.size() && left > 0; ++i) {
        const double length = tables[i].back();
        if (left >= length) {
            result.cubicTo(cubics[i].c1, cubics[i].c2, cubics[i].p1);
            left -= length;
            continue;
        }
        // The cut lies in this segment: find its parameter from the sampled lengths.
        const auto& table = tables[i];
        const auto upper = std::lower_bound(table.begin(), table.end(), left);
        const int j = int(upper - table.begin());
        const double below = table[std::size_t(j - 1)], above = table[std::size_t(j)];
        const double t = (j - 1 + (above > below ? (left - below) / (above - below) : 0)) / kSamples;
        const Cubic part = cubics[i].head(t);
        result.cubicTo(part.c1, part.c2, part.p1);
        break;
    }
    return result;
}

QEasingCurve drawCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.302, 0.14), QPointF(0.665, 1.0), QPointF(1, 1));
    return curve;
}

}  // namespace HelloStroke

GreetingMoment GreetingMoment::at(double t)
{
    constexpr double kDrawStart = 0.35, kLineIn = 2.55, kRetract = 3.75, kRetractTime = 0.75, kLineOut = 3.85,
                     kLineOutTime = 0.4, kLineInTime = 0.45;
    GreetingMoment moment;
    static const QEasingCurve draw = HelloStroke::drawCurve();
    static const QEasingCurve inOut(QEasingCurve::InOutCubic);
    static const QEasingCurve out(QEasingCurve::OutCubic);
    if (t >= kDrawStart)
        moment.drawn = draw.valueForProgress(std::min(1.0, (t - kDrawStart) / HelloStroke::kDrawSeconds));
    if (t >= kRetract) moment.drawn *= 1 - inOut.valueForProgress(std::min(1.0, (t - kRetract) / kRetractTime));
    if (t >= kLineIn) moment.line = out.valueForProgress(std::min(1.0, (t - kLineIn) / kLineInTime));
    if (t >= kLineOut) moment.line *= 1 - out.valueForProgress(std::min(1.0, (t - kLineOut) / kLineOutTime));
    return moment;
}
