#include "skins/SkinFormat.h"

#include <cmath>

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

// QString::asprintf formats numbers in the C locale, never the user's.
QString scaled(qint64 count, double divisor, const char* format) { return QString::asprintf(format, count / divisor); }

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
    if (count < 1'000'000) return scaled(count, 1000.0, "%.1fk");
    return scaled(count, 1'000'000.0, "%.1fM");
}

QString SkinFormat::ringTokens(qint64 count)
{
    if (count < 1000) return QString::number(count);
    if (count < 100'000) return scaled(count, 1000.0, "%.1fk");
    if (count < 1'000'000) return scaled(count, 1000.0, "%.0fk");
    if (count < 10'000'000) return scaled(count, 1'000'000.0, "%.1fM");
    return scaled(count, 1'000'000.0, "%.0fM");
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
