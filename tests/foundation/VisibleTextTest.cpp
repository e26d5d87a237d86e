#include "foundation/VisibleText.h"

#include <gtest/gtest.h>

// A name as the disk holds it: what is UTF-8 reads as text (with what hides escaped, as for any
// text of another program), and every byte that belongs to no valid sequence shows as itself.
TEST(VisibleText, BytesThatAreNoUtf8ShowAsBytes)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"UTF-8 letters", "\xC3\xA9t\xC3\xA9.txt", QString::fromUtf16(u"\u00E9t\u00E9.txt")},
        {"a Latin-1 letter", "caf\xE9.txt", QStringLiteral("caf\\xE9.txt")},
        {"an override, valid but hiding",
         "invoice\xE2\x80\xAE"
         "fdp.exe",
         QStringLiteral("invoice\\u{202E}fdp.exe")},
        {"an overlong slash",
         "a\xC0\xAF"
         "b",
         QStringLiteral("a\\xC0\\xAFb")},
        {"a surrogate", "\xED\xA0\x80", QStringLiteral("\\xED\\xA0\\x80")},
        {"a sequence cut short", "x\xE2\x80", QStringLiteral("x\\xE2\\x80")},
        {"past the last code point", "\xF4\x90\x80\x80", QStringLiteral("\\xF4\\x90\\x80\\x80")},
        {"a stray continuation", "\x80", QStringLiteral("\\x80")},
        {"a control", "a\x1B[2J", QStringLiteral("a\\u{001B}[2J")},
        {"a byte order mark after a stray byte", "\xFF\xEF\xBB\xBFx", QStringLiteral("\\xFF\\u{FEFF}x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visibleBytes(c.bytes, true), c.shown);
        EXPECT_EQ(isValidUtf8(c.bytes), !c.shown.contains(QStringLiteral("\\x")));
    }
}
