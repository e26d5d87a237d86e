#include "platform/NotifyPayload.h"

#include <gtest/gtest.h>

#include <glib.h>

namespace {

// The arguments of a Notify call written in GVariant's text format.
std::optional<PostedNotification> decodeText(const char* text)
{
    GError* error = nullptr;
    GVariant* arguments = g_variant_parse(nullptr, text, nullptr, nullptr, &error);
    EXPECT_NE(arguments, nullptr) << (error ? error->message : "") << " in " << text;
    g_clear_error(&error);
    if (!arguments) return std::nullopt;
    g_variant_ref_sink(arguments);
    std::optional<PostedNotification> notification = NotifyPayload::decode(arguments);
    g_variant_unref(arguments);
    return notification;
}

}  // namespace

TEST(NotifyPayload, DecodesTheCallsArgumentsAndItsDesktopEntryHint)
{
    struct Case {
        const char* arguments;
        std::optional<PostedNotification> expected;
    };
    const Case cases[] = {
        {R"(("ZapZap", uint32 0, "icon", "Ada", "hello", @as [], {"desktop-entry": <"com.rtosta.zapzap">}, -1))",
         PostedNotification{"ZapZap", "com.rtosta.zapzap", "Ada", "hello"}},
        // No hints, other hints of any type, and the file suffix some clients add.
        {R"(("WhatsApp", uint32 7, "", "Ada", "hi", ["default", "Open"], @a{sv} {}, 5000))",
         PostedNotification{"WhatsApp", "", "Ada", "hi", 7}},
        {R"(("Chatty", uint32 0, "", "Bo", "yo", @as [], {"urgency": <byte 1>, "desktop-entry": <"sm.puri.Chatty.desktop">, "sender-pid": <int64 12>}, -1))",
         PostedNotification{"Chatty", "sm.puri.Chatty", "Bo", "yo"}},
        // A desktop id that is no plain id is left out; the notification stays.
        {R"(("X", uint32 0, "", "T", "B", @as [], {"desktop-entry": <"../../etc/passwd">}, -1))",
         PostedNotification{"X", "", "T", "B"}},
        {R"(("X", uint32 0, "", "T", "B", @as [], {"desktop-entry": <".hidden">}, -1))",
         PostedNotification{"X", "", "T", "B"}},
        {R"(("X", uint32 0, "", "T", "B", @as [], {"desktop-entry": <"a b;rm">}, -1))",
         PostedNotification{"X", "", "T", "B"}},
        {R"(("X", uint32 0, "", "T", "B", @as [], {"desktop-entry": <"org..app">}, -1))",
         PostedNotification{"X", "", "T", "B"}},
        // The body's markup becomes plain text.
        {R"(("X", uint32 0, "", "<b>T</b>", "<b>bold</b> &amp; <a href='x'>link</a>", @as [], @a{sv} {}, -1))",
         PostedNotification{"X", "", "<b>T</b>", "bold & link"}},
        // A desktop-entry hint of another type, or arguments of another shape: dropped.
        {R"(("X", uint32 0, "", "T", "B", @as [], {"desktop-entry": <42>}, -1))", std::nullopt},
        {R"(("X", uint32 0, "", "T", "B", @as [], {"desktop-entry": <["a"]>}, -1))", std::nullopt},
        {R"(("X", uint32 0, "", "T", "B", @as [], @a{sv} {}))", std::nullopt},
        {R"(("X", uint32 0, "", "T", "B", @as [], @a{ss} {}, -1))", std::nullopt},
        {R"(("X", "T", "B"))", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::optional<PostedNotification> got = decodeText(c.arguments);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->appName, c.expected->appName);
        EXPECT_EQ(got->desktopEntry, c.expected->desktopEntry);
        EXPECT_EQ(got->summary, c.expected->summary);
        EXPECT_EQ(got->body, c.expected->body);
        EXPECT_EQ(got->replacesID, c.expected->replacesID);
    }
    EXPECT_EQ(NotifyPayload::decode(nullptr), std::nullopt);
    // Serialized arguments come with their type string; one that is no type, or no definite
    // type, gives nothing.
    for (const char* type : {"(susssasa{sv}i", "(?ss)", "*"}) {
        EXPECT_EQ(NotifyPayload::decodeSerialized(QByteArray("a\0b\0\2", 5), type), std::nullopt) << type;
    }
}

TEST(NotifyPayload, LongFieldsAreCutAtTheirBoundsWithoutSplittingACharacter)
{
    // Emoji take two UTF-16 units; an odd bound falls in the middle of one.
    const std::string emoji = "\xF0\x9F\x98\x80";
    std::string longName;
    for (int i = 0; i < 200; ++i) longName += emoji;
    const std::string longBody(100000, 'x');
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(std::string(300, 'a').c_str()));
    GVariant* arguments = g_variant_ref_sink(g_variant_new("(susssasa{sv}i)", longName.c_str(), 0u, "",
                                                           longName.c_str(), longBody.c_str(), nullptr, &hints, -1));
    const std::optional<PostedNotification> got = NotifyPayload::decode(arguments);
    g_variant_unref(arguments);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->appName.size(), NotifyPayload::maxAppName);
    EXPECT_TRUE(got->appName.back().isLowSurrogate());
    EXPECT_LE(got->summary.size(), NotifyPayload::maxSummary);
    EXPECT_EQ(got->body.size(), NotifyPayload::maxBody);
    EXPECT_TRUE(got->desktopEntry.isEmpty()) << "an id longer than any desktop id is no id";

    EXPECT_EQ(NotifyPayload::bounded(QString::fromUtf8("a\xF0\x9F\x98\x80"), 2), QStringLiteral("a"));
    EXPECT_EQ(NotifyPayload::bounded(QStringLiteral("abc"), 5), QStringLiteral("abc"));
}

TEST(NotifyPayload, MarkupBecomesPlainTextAndOtherTextStaysAsWritten)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<b>Hi</b> <i>there</i> <u>you</u>", "Hi there you"},
        {"line<br/>next<BR>last", "line\nnext\nlast"},
        {"see <a href=\"https://x.example/?a=1&amp;b=2\">this</a>", "see this"},
        {"pic <img src=\"file:///tmp/a.png\" alt=\"cat\"/> here", "pic  here"},
        {"&lt;b&gt;not bold&lt;/b&gt;", "<b>not bold</b>"},  // decoded once, never read as markup again
        {"&quot;q&quot; &apos;a&apos; &#65;&#x42;&#X43;", "\"q\" 'a' ABC"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        // What is not one of the markup's tags or entities stays.
        {"a <3 b", "a <3 b"},
        {"x < y > z", "x < y > z"},
        {"<script>alert(1)</script>", "<script>alert(1)</script>"},
        {"<b <i>x</i>", "<b x"},
        {"<b", "<b"},
        {"Tom & Jerry; &nbsp; &#0; &#xD800; &#x110000; &#-5; &#; &amp",
         "Tom & Jerry; &nbsp; &#0; &#xD800; &#x110000; &#-5; &#; &amp"},
        {"", ""},
    };
    for (const auto& [markup, plain] : cases) {
        EXPECT_EQ(NotifyPayload::plainText(QString::fromUtf8(markup)), QString::fromUtf8(plain)) << markup;
    }
}

TEST(NotifyPayload, TheSendersPictureComesFromValidPixelsElseANamedLocalFile)
{
    struct Case {
        const char* icon;
        const char* hints;
        QSize pixels;           // the picture decoded from the hint; empty when none
        const char* imagePath;  // the file named instead
    };
    const Case cases[] = {
        {"", R"({"image-data": <(1, 2, 3, false, 8, 3, [byte 1, 2, 3, 4, 5, 6])>})", {1, 2}, ""},
        {"", R"({"image_data": <(1, 1, 4, true, 8, 4, [byte 1, 2, 3, 4])>})", {1, 1}, ""},
        {"", R"({"icon_data": <(1, 1, 3, false, 8, 3, [byte 1, 2, 3])>})", {1, 1}, ""},
        // Pixels that do not add up give way to the file named, or to nothing.
        {"/home/u/ann.png", R"({"image-data": <(2, 1, 6, false, 8, 3, [byte 1, 2, 3])>})", {}, "/home/u/ann.png"},
        {"", R"({"image-data": <(1, 1, 3, false, 8, 3, "rgb")>})", {}, ""},
        {"",
         R"({"image-path": <"file:///home/u/bo.jpg">, "image-data": <(1, 1, 3, false, 16, 3, [byte 1, 2, 3])>})",
         {},
         "/home/u/bo.jpg"},
        {"/home/u/icon.png", R"({"image_path": <"/home/u/cy.png">})", {}, "/home/u/cy.png"},
        // Icon names and remote files name no local file.
        {"mail-unread", R"({"image-path": <"dialog-information">})", {}, ""},
        {"https://example.com/a.png", R"({"image-path": <"file://host/a.png">})", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hints);
        const std::string arguments =
            std::string(R"(("WhatsApp", uint32 0, ")") + c.icon + R"(", "Ann", "hi", @as [], )" + c.hints + ", -1)";
        const std::optional<PostedNotification> got = decodeText(arguments.c_str());
        ASSERT_TRUE(got);
        EXPECT_EQ(got->image.isNull() ? QSize() : got->image.size(), c.pixels);
        EXPECT_EQ(got->imagePath, QString::fromUtf8(c.imagePath));
    }
}
