#include "notifications/NotificationText.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Unicode's Default_Ignorable_Code_Point ranges (DerivedCoreProperties.txt).
constexpr std::array<std::pair<char32_t, char32_t>, 17> defaultIgnorable{{
    {0x00AD, 0x00AD},
    {0x034F, 0x034F},
    {0x061C, 0x061C},
    {0x115F, 0x1160},
    {0x17B4, 0x17B5},
    {0x180B, 0x180F},
    {0x200B, 0x200F},
    {0x202A, 0x202E},
    {0x2060, 0x206F},
    {0x3164, 0x3164},
    {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFF8},
    {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
}};

bool isDefaultIgnorable(char32_t c)
{
    return std::any_of(defaultIgnorable.begin(), defaultIgnorable.end(),
                       [c](const auto& range) { return c >= range.first && c <= range.second; });
}

// Characters that end a line or separate columns: they stand between words.
bool separatesWords(char32_t c)
{
    switch (c) {
    case u'\t':
    case u'\n':
    case 0x0B:
    case 0x0C:
    case u'\r':
    case 0x85:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

bool isControlOrFormat(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

}  // namespace

QString NotificationText::sanitize(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (char32_t c : QStringView(text).toUcs4()) {
        if (separatesWords(c)) {
            if (!result.isEmpty() && !result.back().isSpace()) result.append(u' ');
            continue;
        }
        if (isControlOrFormat(c) || isDefaultIgnorable(c)) continue;
        result.append(QChar::fromUcs4(c));
    }
    return result;
}
