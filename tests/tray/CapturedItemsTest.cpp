#include "tray/CapturedItems.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

struct StringCase {
    const char* copied;
    TrayItemKind kind;
    const char* stored;
};

// What a copied string becomes: colours are normalised, links get a scheme when they lack one,
// anything else stays text as copied (trimmed).
TEST(CapturedItemsTest, CopiedStringsBecomeColoursLinksOrTexts)
{
    const StringCase cases[] = {
        {"#abc", TrayItemKind::color, "#AABBCC"},
        {"c0ffee", TrayItemKind::color, "#C0FFEE"},
        {"facade", TrayItemKind::text, "facade"},  // six hex letters, no digit: a word
        {"123456", TrayItemKind::color, "#123456"},
        {"abc", TrayItemKind::text, "abc"},  // three without "#": a word
        {"#12345g", TrayItemKind::text, "#12345g"},
        {"rgb(255, 0, 0)", TrayItemKind::color, "#FF0000"},
        {"RGBA(0,0,0,0.5)", TrayItemKind::color, "#000000"},
        {"rgb(300,0,0)", TrayItemKind::text, "rgb(300,0,0)"},
        {"rgb(1,2)", TrayItemKind::text, "rgb(1,2)"},
        {"rgb(1,,2,3)", TrayItemKind::color, "#010203"},
        {"rgb(-1,2,3)", TrayItemKind::text, "rgb(-1,2,3)"},
        {" \t#0a0B0c\t ", TrayItemKind::color, "#0A0B0C"},
        {"HTTPS://Example.com/Path", TrayItemKind::link, "HTTPS://Example.com/Path"},
        {"http://example.com", TrayItemKind::link, "http://example.com"},
        {"www.example.org", TrayItemKind::link, "https://www.example.org"},
        {"www.ab", TrayItemKind::text, "www.ab"},  // shorter than seven characters
        {"https://exa mple.com", TrayItemKind::text, "https://exa mple.com"},
        {"https://example.com/a\u2028b", TrayItemKind::text, "https://example.com/a\u2028b"},
        {"https://", TrayItemKind::text, "https://"},
        {"javascript:alert(1)", TrayItemKind::text, "javascript:alert(1)"},
        {"  two words \n", TrayItemKind::text, "two words"},
    };
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.copied);
        const std::optional<TrayItem> item =
            CapturedItems::makeStringItem(QString::fromUtf8(c.copied), {QStringLiteral("org.app"), std::nullopt}, now);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->kind, c.kind);
        EXPECT_EQ(item->text, QString::fromUtf8(c.stored));
        EXPECT_EQ(item->byteSize, QByteArray(c.stored).size());
        EXPECT_EQ(item->sourceBundleID, QStringLiteral("org.app"));
        EXPECT_FALSE(item->sourceAppName);
        EXPECT_EQ(item->capturedAt, now);
    }
}

// The length limit counts what a reader sees as characters: a letter with a combining accent is
// one, although it takes two code units.
TEST(CapturedItemsTest, TheLengthLimitCountsPerceivedCharactersAfterTrimming)
{
    const int limit = CapturedItems::kMaxTextLength;
    const QString accented = QStringLiteral("e\u0301").repeated(limit);
    const struct {
        QString text;
        bool kept;
    } cases[] = {
        {QString(limit, u'a'), true},
        {QString(limit + 1, u'a'), false},
        {QStringLiteral("  ") + QString(limit, u'a') + QStringLiteral("\n\n"), true},
        {accented, true},
        {accented + u'x', false},
        {QStringLiteral(" \n\t "), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(CapturedItems::makeStringItem(c.text, {}, {}).has_value(), c.kept);
    }
}

}  // namespace
