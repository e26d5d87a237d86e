#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The short texts the compact island and the skin views share: elapsed times, token counts and
// a relative age. Pure; numbers are printed as C's "%d" and "%.1f" print them in the C locale,
// whatever the user's. Any thread.
namespace SkinFormat {

// "m:ss" under an hour, "h:mm:ss" from an hour on (hours never wrap into days). The fraction of
// a second is dropped; a negative or non-finite duration prints as zero, a huge one is clamped.
QString shortDuration(double seconds);

// "m:ss" under an hour, "Xh Ym" from an hour on, with the same handling of odd values.
QString longDuration(double seconds);

// 999, 1.0k ... 1000.0k, 1.0M, 2.5M.
QString tokens(qint64 count);

// As `tokens`, with one decimal only while it matters: 99.9k, 100k, 1.0M, 10M.
QString ringTokens(qint64 count);

// How long ago `date` was at `now`: "now" under a minute (and for a date in the future), "5m",
// "2h 5m", "3d".
QString ago(const QDateTime& date, const QDateTime& now);

}  // namespace SkinFormat
