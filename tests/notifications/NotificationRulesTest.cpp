#include "notifications/IslandNotification.h"
#include "notifications/NotificationSource.h"
#include "notifications/NotificationText.h"

#include <gtest/gtest.h>

using Kind = NotificationSource::Kind;

TEST(NotificationSource, ClassifiesByBundleIdentifierAndAppNameInTableOrder)
{
    struct Case {
        const char* bundleID;
        const char* appName;
        Kind expected;
    };
    const Case cases[] = {
        {"com.apple.MobileSMS", "anything", Kind::messages},
        {"", "Messages", Kind::messages},
        {"", "WhatsApp Desktop", Kind::whatsApp},
        {"net.whatsapp.WhatsApp", "", Kind::whatsApp},
        {"ru.keepcoder.Telegram", "", Kind::telegram},
        {"com.apple.mail", "Slack", Kind::slack},    // the Slack row comes first
        {"com.apple.MailCompose", "", Kind::other},  // mail needs an exact match
        {"com.apple.mail", "", Kind::mail},
        {"", "FaceTime", Kind::faceTime},
        {"org.example.chat", "Chat", Kind::other},
        // Linux messaging clients, by desktop id or by app name, through the app identity table.
        {"com.rtosta.zapzap", "ZapZap", Kind::whatsApp},
        {"", "zapzap", Kind::whatsApp},
        {"com.ktechpit.whatsie", "", Kind::whatsApp},
        {"", "Whatsie", Kind::whatsApp},
        {"com.github.xeco23.WasIstLos", "", Kind::whatsApp},
        {"", "wasistlos", Kind::whatsApp},
        {"sm.puri.Chatty", "Chats", Kind::messages},
        {"org.kde.spacebar", "", Kind::messages},
        {"com.slack.Slack", "", Kind::slack},
        {"", "chatty", Kind::other},             // only the desktop id is known
        {"com.apple.mail", "zoom", Kind::mail},  // a known name adds an identifier, it takes none away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bundleID) + " / " + c.appName);
        EXPECT_EQ(NotificationSource::from(QLatin1String(c.bundleID), QLatin1String(c.appName)).kind, c.expected);
    }
    EXPECT_TRUE(NotificationSource{Kind::messages}.isMirrored());
    EXPECT_TRUE(NotificationSource{Kind::whatsApp}.isMirrored());
    EXPECT_FALSE(NotificationSource{Kind::telegram}.isMirrored());
    EXPECT_EQ(NotificationSource{Kind::faceTime}.tint(), NotificationSource{Kind::messages}.tint());
}

TEST(NotificationText, SanitizeDropsInvisibleCharactersAndKeepsWordsApart)
{
    struct Case {
        const char16_t* input;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"Plain text", u"Plain text"},
        {u"Line one\nLine two", u"Line one Line two"},
        {u"Hi\r\n\r\nthere", u"Hi there"},
        {u"Hi \nthere", u"Hi there"},
        {u"a\tb\u2028c", u"a b c"},
        {u"zero\u200Bwidth\u00ADsoft\u2060joined", u"zerowidthsoftjoined"},
        {u"\u202Eright\u200F\u200E", u"right"},
        {u"bell\u0007\u001Bend", u"bellend"},
        {u"\uFEFFbom", u"bom"},
        {u"\u2764\uFE0F \U0001F468\u200D\U0001F469", u"\u2764 \U0001F468\U0001F469"},
        {u"\U000E0041tag", u"tag"},
        {u"Caf\u00E9 \u4E2D\u6587 \U0001F600", u"Caf\u00E9 \u4E2D\u6587 \U0001F600"},
        {u"\n", u""},
    };
    for (const Case& c : cases) {
        const QString input = QString::fromUtf16(c.input);
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(NotificationText::sanitize(input), QString::fromUtf16(c.expected));
    }
    EXPECT_TRUE(NotificationText::sanitize(QString::fromUtf16(u"  \u200B ")).trimmed().isEmpty());
}

TEST(IslandNotification, RelativeTimeInWholeMinutesAndHours)
{
    struct Case {
        double age;
        const char* expected;
    };
    const Case cases[] = {{-5, "now"},   {0, "now"},   {59.9, "now"},  {60, "1m"},    {119, "1m"},
                          {3599, "59m"}, {3600, "1h"}, {86400, "24h"}, {90000, "25h"}};
    IslandNotification notification;
    notification.receivedAtContinuous = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        EXPECT_EQ(notification.relativeTime(1000 + c.age), QLatin1String(c.expected));
    }
}

TEST(IslandNotification, InitialsOfTheFirstTwoSpaceSeparatedWords)
{
    struct Case {
        const char16_t* sender;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"anna maria smith", u"AM"},
        {u"  bob  ", u"B"},
        {u"+1 555 0100", u"+5"},
        {u"", u""},
        {u"   ", u""},
        {u"tab\tseparated", u"T"},
        {u"\u00E9lodie b", u"\u00C9B"},
        {u"\U0001F600 smile", u"\U0001F600S"},
    };
    for (const Case& c : cases) {
        IslandNotification notification;
        notification.sender = QString::fromUtf16(c.sender);
        SCOPED_TRACE(notification.sender.toStdString());
        EXPECT_EQ(notification.initials(), QString::fromUtf16(c.expected));
    }
}

TEST(IslandNotification, EntriesAreTheSameExactlyWhenTheirIdentitiesAgree)
{
    IslandNotification a;
    a.id = QUuid::createUuid();
    a.message = QStringLiteral("hello");
    IslandNotification edited = a;
    edited.message = QStringLiteral("changed");
    IslandNotification twin = a;
    twin.id = QUuid::createUuid();
    EXPECT_EQ(a, edited);
    EXPECT_NE(a, twin);
}
