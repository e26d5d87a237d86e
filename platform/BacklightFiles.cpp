#include "platform/BacklightFiles.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

// The kernel keeps levels as int.
constexpr qint64 kMaxLevel = std::numeric_limits<int>::max();

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && std::isspace(static_cast<unsigned char>(text.front()))) text = text.sliced(1);
    while (!text.isEmpty() && std::isspace(static_cast<unsigned char>(text.back()))) text.chop(1);
    return text;
}

}  // namespace

namespace BacklightFiles {

std::optional<qint64> readLevel(QByteArrayView contents)
{
    const QByteArrayView digits = trimmed(contents);
    if (digits.isEmpty() || digits.size() > 10) return std::nullopt;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxLevel) return std::nullopt;
    return value;
}

std::optional<double> fraction(QByteArrayView brightness, QByteArrayView maxBrightness)
{
    const std::optional<qint64> level = readLevel(brightness);
    const std::optional<qint64> max = readLevel(maxBrightness);
    if (!level || !max || *max == 0) return std::nullopt;
    return std::clamp(static_cast<double>(*level) / static_cast<double>(*max), 0.0, 1.0);
}

std::optional<int> preference(QByteArrayView type)
{
    const QByteArrayView name = trimmed(type);
    if (name == "firmware") return 0;
    if (name == "platform") return 1;
    if (name == "raw") return 2;
    return std::nullopt;
}

}  // namespace BacklightFiles
