#include "skins/SkinFormat.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace {

// The largest whole number of seconds a duration is printed with: far beyond any real
// duration, and exactly representable as a double, so the conversion below stays defined.
constexpr double kMaxSeconds = 9.0e18;

// Whole seconds, truncated toward zero; negative and non-finite durations count as none.
qint64 wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    return static_cast<qint64>(std::min(seconds, kMaxSeconds));
}

QString minutesAndSeconds(qint64 s) { return QString::asprintf("%lld:%02lld", s / 60, s % 60); }

// count / divisor with `decimals` fraction digits and a unit, as C's "%.1f" prints it in the C
// locale: rounded to nearest on the exact binary value, ties to even (15.25 gives 15.2). Qt's own
// formatting rounds such ties up, and printf follows the user's locale.
QString scaled(qint64 count, double divisor, int decimals, char unit)
{
    char digits[64];
    const std::to_chars_result end =
        std::to_chars(std::begin(digits), std::end(digits), count / divisor, std::chars_format::fixed, decimals);
    return QString::fromLatin1(digits, end.ptr - digits) + QLatin1Char(unit);
}

}  // namespace

QString SkinFormat::shortDuration(double seconds)
{
    const qint64 s = wholeSeconds(seconds);
    if (s < 3600) return minutesAndSeconds(s);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

QString SkinFormat::longDuration(double seconds)
{
    const qint64 s = wholeSeconds(seconds);
    if (s < 3600) return minutesAndSeconds(s);
    return QString::asprintf("%lldh %lldm", s / 3600, (s % 3600) / 60);
}

QString SkinFormat::tokens(qint64 count)
{
    if (count < 1000) return QString::number(count);
    if (count < 1'000'000) return scaled(count, 1000.0, 1, 'k');
    return scaled(count, 1'000'000.0, 1, 'M');
}

QString SkinFormat::ringTokens(qint64 count)
{
    if (count < 1000) return QString::number(count);
    if (count < 100'000) return scaled(count, 1000.0, 1, 'k');
    if (count < 1'000'000) return scaled(count, 1000.0, 0, 'k');
    if (count < 10'000'000) return scaled(count, 1'000'000.0, 1, 'M');
    return scaled(count, 1'000'000.0, 0, 'M');
}

QString SkinFormat::ago(const QDateTime& date, const QDateTime& now)
{
    // Milliseconds between two QDateTimes always fit; an invalid one gives 0, so "now".
    const double e = static_cast<double>(date.msecsTo(now)) / 1000.0;
    if (e < 60) return QStringLiteral("now");
    const auto whole = [](double value) { return static_cast<qint64>(value); };
    if (e < 3600) return QString::asprintf("%lldm", whole(e / 60));
    if (e < 86400) return QString::asprintf("%lldh %lldm", whole(e / 3600), whole(std::fmod(e, 3600.0) / 60));
    return QString::asprintf("%lldd", whole(e / 86400));
}
