#include "calendarreader/CalendarColor.h"
#include "calendar/MeetingLink.h"
#include "platform/SourceKeyFile.h"

#include <gtest/gtest.h>

TEST(MeetingLink, OnlyWebLinksWithAHostAndTheMeetingAppsOpen)
{
    struct Case {
        const char* link;
        bool opens;
    };
    const Case cases[] = {
        {"https://meet.google.com/abc-defg-hij", true},
        {"HTTP://video.example.org/j/123", true},
        {"zoommtg://zoom.us/join?confno=1", true},
        {"zoomus://zoom.us/join?confno=1", true},
        {"msteams:/l/meetup-join/19%3ameeting", true},  // the Teams app's links have no host
        {"https:", false},
        {"https:///path-only", false},
        {"file:///etc/passwd", false},
        {"smb://server/share", false},
        {"javascript:alert(1)", false},
        {"ssh://host", false},
        {"webex://join/123", false},  // a meeting scheme, but not one allowed to open
        {"data:text/html,hi", false},
        {"msteams:", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOpenableMeetingLink(QUrl(QString::fromUtf8(c.link))), c.opens) << c.link;
}

TEST(MeetingLink, MeetingHostsAreTheServicesDomainsOrTheirSubdomains)
{
    struct Case {
        const char* link;
        bool meeting;
    };
    const Case cases[] = {
        {"https://zoom.us/j/1", true},
        {"https://us02web.ZOOM.us/j/1", true},
        {"https://notzoom.us.example/j/1", false},
        {"https://zoom.us.example.com/j/1", false},
        {"https://evilzoom.us/j/1", false},
        {"https://meet.google.com/abc", true},
        {"https://google.com/meet", false},
        {"https://teams.microsoft.com/l/meetup-join/1", true},
        {"https://teams.live.com/meet/1", true},
        {"https://acme.webex.com/meet/x", true},
        {"https://meet.jit.si/room", true},
        {"https://example.com/zoom.us", false},
        {"ZoomMtg:join?confno=1", true},  // no host: the scheme names the app
        {"msteams:/l/meetup-join/1", true},
        {"https://www.example.com/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isMeetingLink(QUrl(QString::fromUtf8(c.link))), c.meeting) << c.link;
    EXPECT_TRUE(hostIsWithinDomain(QStringLiteral("zoom.us"), QStringLiteral("zoom.us")));
    EXPECT_FALSE(hostIsWithinDomain(QStringLiteral("zoom.us"), QString()));
    EXPECT_FALSE(hostIsWithinDomain(QString(), QStringLiteral("zoom.us")));
}

TEST(MeetingLink, LinksAreFoundInTextWithoutTheirSentencePunctuation)
{
    struct Case {
        const char* text;
        QStringList links;
    };
    const Case cases[] = {
        {"Join at https://zoom.us/j/123?pwd=x.", {"https://zoom.us/j/123?pwd=x"}},
        {"(see https://example.com/a_(b)) then", {"https://example.com/a_(b)"}},
        {"Room: www.example.org/x, floor 2", {"https://www.example.org/x"}},
        {"ROOM: WWW.Example.org, or MSTeams:/l/meetup-join/x", {"https://www.example.org", "msteams:/l/meetup-join/x"}},
        {"<https://a.example/1>\n\"https://b.example/2\"", {"https://a.example/1", "https://b.example/2"}},
        {"Teams msteams:/l/meetup-join/abc and zoommtg://zoom.us/join?confno=9!",
         {"msteams:/l/meetup-join/abc", "zoommtg://zoom.us/join?confno=9"}},
        {"Call at 10:30, bring notes: nothing here", {}},
        {"mailbox@https://x.example", {}},  // not at a word's start
        {"https:// spaced", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        QStringList found;
        for (const QUrl& url : findLinks(QString::fromUtf8(c.text))) found << url.toString();
        EXPECT_EQ(found, c.links) << c.text;
    }
}

TEST(MeetingLink, TheUrlFieldCountsOnlyAsAMeetingLinkAndMeetingLinksWinOverWebLinks)
{
    struct Case {
        const char* name;
        const char* url;
        const char* location;
        const char* notes;
        const char* expected;  // nullptr: no link
    };
    const Case cases[] = {
        {"meeting in the URL field", "https://acme.zoom.us/j/1", "https://example.com/room", "",
         "https://acme.zoom.us/j/1"},
        {"web page in the URL field, meeting in the notes", "https://example.com/agenda", "",
         "Dial in: https://meet.google.com/abc-defg-hij", "https://meet.google.com/abc-defg-hij"},
        {"web page in the URL field only", "https://example.com/agenda", "Room 4", "No link", nullptr},
        {"a web link in the notes is the fallback", "", "", "Agenda: https://example.com/doc",
         "https://example.com/doc"},
        {"a meeting in the notes beats a web link in the location", "", "https://example.com/map",
         "https://teams.microsoft.com/l/meetup-join/1", "https://teams.microsoft.com/l/meetup-join/1"},
        {"look-alike host in the URL field", "https://notzoom.us.example/j/1", "", "", nullptr},
        {"unsafe links are never taken", "javascript:alert(1)", "file:///home/u/x.sh smb://srv/share",
         "javascript:alert(2) then https://example.com/ok", "https://example.com/ok"},
        {"a meeting app's own link", "", "zoommtg://zoom.us/join?confno=5", "", "zoommtg://zoom.us/join?confno=5"},
        {"only unsafe links", "", "file:///tmp/a", "smb://srv/b", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> link =
            meetingLinkOf(QString::fromUtf8(c.url), QString::fromUtf8(c.location), QString::fromUtf8(c.notes));
        if (c.expected)
            EXPECT_EQ(link.value_or(QUrl()).toString(), QString::fromUtf8(c.expected)) << c.name;
        else
            EXPECT_FALSE(link) << c.name << ": " << link->toString().toStdString();
    }
}

TEST(SourceKeyFile, ReadsTheDescriptionAndItsEscapes)
{
    const auto file = SourceKeyFile::parse(
        "# written by the desktop\n"
        "[Data Source]\n"
        "DisplayName = Team\\sPlans\n"
        "DisplayName[de]=Teampläne\n"
        "Enabled=true\n"
        "Parent=local-stub\n\n"
        "[Calendar]\n"
        "BackendName=local\n"
        "Color=#3465a4\n");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->displayName(), "Team Plans");
    EXPECT_EQ(file->parent(), "local-stub");
    EXPECT_TRUE(file->isEnabled());
    EXPECT_TRUE(file->isCalendar());
    const ColorComponents blue{0x34 / 255.0, 0x65 / 255.0, 0xa4 / 255.0, 1.0};
    EXPECT_EQ(colorComponentsFromHex(file->colorName()), blue);
    EXPECT_FALSE(SourceKeyFile::parse("[Data Source]\nEnabled=False\n")->isEnabled());
}

TEST(SourceKeyFile, MalformedFilesAreRefused)
{
    for (const char* text : {"DisplayName=before any group\n", "[Data Source\nA=b\n", "[Data Source]\njust words\n",
                             "[Data Source]\n=value\n", "[]\n", "[a]b]\n"})
        EXPECT_FALSE(SourceKeyFile::parse(text)) << text;
    EXPECT_TRUE(SourceKeyFile::parse(""));
}

TEST(SourceKeyFile, ColoursAreReadFromHexOnly)
{
    struct Case {
        const char* text;
        std::optional<ColorComponents> color;
    };
    const Case cases[] = {
        {"#ff0000", ColorComponents{1, 0, 0, 1}},
        {"#F00", ColorComponents{1, 0, 0, 1}},
        {"#00ff0080", ColorComponents{0, 1, 0, 128 / 255.0}},
        {" #0000ff ", ColorComponents{0, 0, 1, 1}},
        {"ff0000", std::nullopt},
        {"#ff00", std::nullopt},
        {"#gg0000", std::nullopt},
        {"#+f0000", std::nullopt},
        {"#٣٣٣", std::nullopt},  // digits of another script
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(colorComponentsFromHex(QString::fromUtf8(c.text)), c.color) << c.text;
}
