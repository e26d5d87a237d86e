#include "calendarreader/CalendarColor.h"

#include <algorithm>

std::optional<ColorComponents> colorComponentsFromHex(const QString& text)
{
    const QString hex = text.trimmed();
    if (!hex.startsWith(u'#')) return std::nullopt;
    const QString digits = hex.mid(1);
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8) return std::nullopt;
    const auto isHexDigit = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f');
    };
    if (!std::all_of(digits.begin(), digits.end(), isHexDigit)) return std::nullopt;
    const quint32 value = digits.toUInt(nullptr, 16);
    if (digits.size() == 3) {
        const auto nibble = [&](int shift) { return double((value >> shift) & 0xF) / 15.0; };
        return ColorComponents{nibble(8), nibble(4), nibble(0), 1.0};
    }
    const auto byte = [&](int shift) { return double((value >> shift) & 0xFF) / 255.0; };
    if (digits.size() == 6) return ColorComponents{byte(16), byte(8), byte(0), 1.0};
    return ColorComponents{byte(24), byte(16), byte(8), byte(0)};
}
