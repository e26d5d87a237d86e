#include "platform/WindowProperties.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace WindowProperties;

constexpr std::uint32_t kUtf8 = 300;  // the UTF8_STRING atom of some display

QByteArray items(std::initializer_list<std::uint32_t> values)
{
    QByteArray bytes(static_cast<qsizetype>(values.size() * 4), '\0');
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

TEST(WindowPropertiesTest, WindowIdsAreTakenFromWindowOrCardinalItemsOnly)
{
    const struct {
        Value value;
        std::optional<std::uint32_t> id;
    } cases[] = {
        {{kWindow, 32, items({0x400001})}, 0x400001},    {{kCardinal, 32, items({0x400001, 7})}, 0x400001},
        {{kWindow, 32, items({0})}, std::nullopt},       {{kAtom, 32, items({0x400001})}, std::nullopt},
        {{kWindow, 8, items({0x400001})}, std::nullopt}, {{kWindow, 32, QByteArray("\1\2\3")}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(windowId(c.value), c.id) << c.value.bytes.toHex().constData();
}

TEST(WindowPropertiesTest, ProcessIdsArePositiveCardinals)
{
    EXPECT_EQ(processId({kCardinal, 32, items({4242})}), 4242);
    EXPECT_EQ(processId({kCardinal, 32, items({0})}), std::nullopt);
    EXPECT_EQ(processId({kCardinal, 32, items({0x80000000u})}), std::nullopt);
    EXPECT_EQ(processId({kString, 8, "4242"}), std::nullopt);
    EXPECT_EQ(processId({kCardinal, 32, {}}), std::nullopt);
}

TEST(WindowPropertiesTest, WmClassToleratesMissingParts)
{
    const struct {
        Value value;
        WmClass parts;
    } cases[] = {
        {{kString, 8, QByteArray("google-chrome\0Google-chrome\0", 28)}, {"google-chrome", "Google-chrome"}},
        {{kString, 8, QByteArray("xlogo\0XLogo", 11)}, {"xlogo", "XLogo"}},  // no final NUL
        {{kString, 8, QByteArray("only-instance")}, {"only-instance", ""}},
        {{kString, 8, QByteArray("\0Class\0", 7)}, {"", "Class"}},
        {{kString, 8, QByteArray("a\0b\0c\0", 6)}, {"a", "b"}},
        {{kString, 8, QByteArray("caf\xe9\0Caf\xe9\0", 10)},
         {QStringLiteral(u"caf\u00e9"), QStringLiteral(u"Caf\u00e9")}},
        {{kString, 32, items({1, 2})}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(wmClass(c.value), c.parts) << c.value.bytes.toHex().constData();
}

TEST(WindowPropertiesTest, TitlesAreTextCappedAndNeverInvalid)
{
    EXPECT_EQ(title({kUtf8, 8, "Inbox \xe2\x80\x94 Mail"}, kUtf8), QStringLiteral(u"Inbox \u2014 Mail"));
    EXPECT_EQ(title({kString, 8, "caf\xe9"}, kUtf8), QStringLiteral(u"caf\u00e9"));
    EXPECT_EQ(title({kUtf8, 8, "bad \xff\xfe end"}, kUtf8), QStringLiteral(u"bad \ufffd\ufffd end"));
    EXPECT_EQ(title({kUtf8, 8, QByteArray("cut\0hidden", 10)}, kUtf8), QStringLiteral("cut"));
    EXPECT_EQ(title({kUtf8, 8, ""}, kUtf8), QString());
    EXPECT_EQ(title({kCardinal, 8, "text"}, kUtf8), std::nullopt);
    EXPECT_EQ(title({kUtf8, 32, items({65})}, kUtf8), std::nullopt);

    const std::optional<QString> long_ = title({kUtf8, 8, QByteArray(100000, 'x')}, kUtf8);
    ASSERT_TRUE(long_);
    EXPECT_EQ(long_->size(), kMaxTitleLength);
    // A character outside the basic plane across the cut is dropped whole.
    const std::optional<QString> emoji =
        title({kUtf8, 8, QByteArray(kMaxTitleLength - 1, 'x') + "\xf0\x9f\x98\x80"}, kUtf8);
    ASSERT_TRUE(emoji);
    EXPECT_EQ(emoji->size(), kMaxTitleLength - 1);
}

// Older clients write their titles as COMPOUND_TEXT: ISO 2022 escapes switch character sets
// within the text. The bytes are those Xlib's own encoder writes for these titles.
TEST(WindowPropertiesTest, CompoundTextTitlesAreDecoded)
{
    constexpr std::uint32_t kCompound = 302;
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain caf\xe9", QStringLiteral(u"plain caf\u00e9")},  // ASCII and Latin-1 need no escape
        {"\x1b-F\xe1\xe2\xe3", QStringLiteral(u"\u03b1\u03b2\u03b3")},
        {"\x1b-L\xbf\xe0\xd8\xd2\xd5\xe2", QStringLiteral(u"\u041f\u0440\u0438\u0432\u0435\u0442")},
        {"caf\xe9 \x1b-b\xa4", QStringLiteral(u"caf\u00e9 \u20ac")},
        {"\x1b$(BF|K\\\x1b(B x", QStringLiteral(u"\u65e5\u672c x")},        // JIS X 0208 in GL
        {"\x1b$)B\xc6\xfc\xcb\xdc", QStringLiteral(u"\u65e5\u672c")},       // the same in GR
        {"\x1b$(CGQ", QStringLiteral(u"\ud55c")},                           // KS C 5601
        {"\x1b%G\xf0\x9f\x98\x80\x1b%@!", QStringLiteral(u"\U0001f600!")},  // UTF-8 within
        {"\x1b-F\xe1\x1b(B A\x1b-A\xe9", QStringLiteral(u"\u03b1 A\u00e9")},
        {"\x1b[1]rtl\x1b[]", QStringLiteral("rtl")},  // direction marks
        // Broken input: cut escapes, unknown sets, half a double-byte character, controls.
        {"ok\x1b", QStringLiteral("ok")},
        {"\x1b-Zab\xe9", QStringLiteral(u"ab\ufffd")},
        {"\x1b$(BF", QString()},
        {"a\x01\x7f\tb", QStringLiteral("a\tb")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(title({kCompound, 8, c.bytes}, kUtf8, kCompound), c.text) << c.bytes.toHex(' ').constData();
    }
    EXPECT_EQ(title({kCompound, 8, "text"}, kUtf8), std::nullopt) << "no COMPOUND_TEXT atom known";
    EXPECT_EQ(title({kCompound, 8, QByteArray(100000, 'x')}, kUtf8, kCompound)->size(), kMaxTitleLength);
}

TEST(WindowPropertiesTest, OuterRectAddsOnlyPlausibleFrames)
{
    const QRect client(10, 30, 400, 300);
    EXPECT_EQ(outerRect(client, std::nullopt), client);
    EXPECT_EQ(outerRect(client, Value{kCardinal, 32, items({2, 3, 20, 4})}), QRect(8, 10, 405, 324));
    EXPECT_EQ(outerRect(client, Value{kCardinal, 32, items({2, 3, 20})}), client);
    EXPECT_EQ(outerRect(client, Value{kCardinal, 32, items({2, 3, 0xffffffffu, 4})}), client);
    EXPECT_EQ(outerRect(client, Value{kAtom, 32, items({2, 3, 20, 4})}), client);
}

TEST(WindowPropertiesTest, ListsKeepTheirTypeAndCap)
{
    EXPECT_EQ(windows({kWindow, 32, items({1, 2, 3})}, 2), (QList<std::uint32_t>{1, 2}));
    EXPECT_TRUE(windows({kCardinal, 32, items({1, 2, 3})}, 10).isEmpty());
    EXPECT_EQ(atoms({kAtom, 32, items({5, 6}) + "\1"}), (QList<std::uint32_t>{5, 6}));
    EXPECT_EQ(cardinals({kCardinal, 32, items({9})}, 0), QList<std::uint32_t>());
}

}  // namespace
