#pragma once

#include <QByteArrayView>

#include <optional>

// How the kernel's backlight files read. Their contents come from drivers and are not trusted:
// only a plain decimal integer in range counts.
namespace BacklightFiles {
// The value of a `brightness` or `max_brightness` file: digits, an optional trailing newline.
std::optional<qint64> readLevel(QByteArrayView contents);
// brightness ÷ max_brightness within 0…1; none when either is unreadable or the maximum is 0.
std::optional<double> fraction(QByteArrayView brightness, QByteArrayView maxBrightness);
// How much a backlight of this `type` is preferred: lower is better (firmware, platform,
// raw); none for a type that is not a backlight the island should follow.
std::optional<int> preference(QByteArrayView type);
}  // namespace BacklightFiles
