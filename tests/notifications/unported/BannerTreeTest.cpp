#include "notifications/unported/BannerTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Element = AccessibleElement::Ptr;

Element node(const char* role, std::vector<Element> children = {})
{
    auto element = std::make_shared<AccessibleElement>();
    element->role = QString::fromUtf8(role);
    element->children = std::move(children);
    return element;
}

Element text(const char* value, const char* identifier = nullptr)
{
    Element element = node("AXStaticText");
    element->value = QString::fromUtf8(value);
    if (identifier) element->identifier = QString::fromUtf8(identifier);
    return element;
}

Element banner(std::vector<Element> children, const char* description = nullptr,
               const char* subrole = "AXNotificationCenterBanner")
{
    Element element = node("AXGroup", std::move(children));
    element->subrole = QString::fromUtf8(subrole);
    if (description) element->attributedDescription = QString::fromUtf8(description);
    return element;
}

Element button(const char* title, const char* description = nullptr)
{
    Element element = node("AXButton");
    element->title = QString::fromUtf8(title);
    if (description) element->description = QString::fromUtf8(description);
    element->pressable = true;
    return element;
}

// `element` `depth` levels below a chain of groups.
Element nested(Element element, int depth)
{
    for (int i = 0; i < depth; ++i) element = node("AXGroup", {element});
    return element;
}

}  // namespace

TEST(BannerTree, ParsesBannerTextsIdentifiersAndDescriptions)
{
    struct Case {
        const char* name;
        Element banner;
        std::optional<CapturedBanner> expected;
    };
    const Case cases[] = {
        {"identified texts",
         banner({text("Anna", "title"), text("", "subtitle"), text("See you", "body")}, "Messages, Anna, See you"),
         CapturedBanner{"com.apple.MobileSMS", "Messages", "Anna", "See you"}},
        {"plain texts after the app's name",
         banner({text("Messages"), text("Anna"), text("See"), text("you")}, "Messages, Anna"),
         CapturedBanner{"com.apple.MobileSMS", "Messages", "Anna", "See you"}},
        {"description of three pieces", banner({}, "WhatsApp, Bob, Hi, there"),
         CapturedBanner{"net.whatsapp.WhatsApp", "WhatsApp", "Bob", "Hi, there"}},
        {"description of two pieces", banner({}, "WhatsApp, Hi"),
         CapturedBanner{"net.whatsapp.WhatsApp", "WhatsApp", "WhatsApp", "Hi"}},
        {"an app the table does not know", banner({}, "Browser, Page, Done"),
         CapturedBanner{"", "Browser", "Page", "Done"}},
        {"only a body", banner({text("  Hi  ", "body")}), CapturedBanner{"", "Notification", "Notification", "Hi"}},
        {"only a subtitle", banner({text("Work", "subtitle")}), CapturedBanner{"", "Work", "Work", "Work"}},
        {"texts too deep are not read", banner({nested(text("Hi", "body"), 11)}), std::nullopt},
        {"nothing to show", banner({text("   ")}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BannerTree::parse(c.banner), c.expected);
    }
}

TEST(BannerTree, FindsBannersAndKeysThem)
{
    Element first = banner({text("Anna"), text(" \t"), text("Hi ")});
    Element inner = banner({text("never searched")}, nullptr, "AXNotificationCenterAlert");
    Element second = banner({inner}, nullptr, "AXNotificationCenterAlert");
    second->identifier = QStringLiteral("banner-7");
    Element tooDeep = nested(banner({text("x")}), 8);                        // at depth 9
    Element window = node("AXWindow", {nested(first, 7), second, tooDeep});  // first at depth 8

    const std::vector<Element> found = BannerTree::bannerElements(window);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], first);
    EXPECT_EQ(found[1], second);
    EXPECT_EQ(BannerTree::key(first), QStringLiteral("Anna|Hi ")) << "blank texts left out, the others untrimmed";
    EXPECT_EQ(BannerTree::key(second), QStringLiteral("banner-7"));

    // A banner whose texts change gets another key.
    first->children[2]->value = QStringLiteral("Hi again");
    EXPECT_EQ(BannerTree::key(first), QStringLiteral("Anna|Hi again"));
}

TEST(BannerTree, TellsFocusBannersAndClosesThem)
{
    struct Case {
        const char* name;
        Element banner;
        bool focus;
    };
    const Case cases[] = {
        {"Focus", banner({text("Work")}, "Focus, Work, On"), true},
        {"Do Not Disturb", banner({}, "Do Not Disturb, On"), true},
        {"a messaging app saying On", banner({text("On")}, "Messages, On"), false},
        {"an unknown app, two texts", banner({text("Reduce Interruptions"), text(" On ")}, "Reduce Interruptions"),
         true},
        {"an unknown app, three texts", banner({text("Reduce"), text("Interruptions"), text("On")}), false},
        {"no on or off", banner({text("Hello")}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BannerTree::isFocusBanner(c.banner), c.focus) << c.name;
    }

    // A close action comes first; a refused one gives way to the next.
    Element withActions = banner({button("Close")});
    withActions->actions = {{"AXPress", "press"}, {"AXShowMenu", "clear all", true}, {"Name:Close", ""}};
    EXPECT_TRUE(BannerTree::closeBanner(withActions));
    EXPECT_EQ(withActions->performed, std::vector<QString>{"Name:Close"});
    EXPECT_EQ(withActions->children[0]->presses, 0);

    // Else the first button that speaks of closing or clearing, and only that one.
    Element other = button("Options");
    Element clear = button("", "Clear");
    Element close = button("Close");
    Element withButtons = banner({other, node("AXGroup", {clear}), close});
    EXPECT_TRUE(BannerTree::closeBanner(withButtons));
    EXPECT_EQ(other->presses, 0);
    EXPECT_EQ(clear->presses, 1);
    EXPECT_EQ(close->presses, 0);

    // A refused press ends the search.
    clear->pressable = false;
    EXPECT_FALSE(BannerTree::closeBanner(withButtons));
    EXPECT_EQ(close->presses, 0);
    EXPECT_FALSE(BannerTree::closeBanner(banner({nested(button("Close"), 6)}))) << "deeper than five levels";

    // The sweep closes the Focus banners of every window and leaves the messages.
    Element focusClose = button("Close");
    Element messageClose = button("Close");
    const std::vector<Element> windows{
        node("AXWindow", {banner({text("Anna"), text("On"), messageClose}, "Messages, Anna")}),
        node("AXWindow", {banner({text("Work"), focusClose}, "Focus, Work")}),
    };
    EXPECT_EQ(BannerTree::dismissFocusBanners(windows), 1);
    EXPECT_EQ(focusClose->presses, 1);
    EXPECT_EQ(messageClose->presses, 0);
}

TEST(BannerTree, DumpsTheTreeIntoAPrivateBoundedFile)
{
    Element label = text("A very long value that goes on", "title");
    label->value = QString(100, u'v');
    Element window = node("AXWindow", {banner({label}, "Messages, Anna")});
    window->children[0]->role.clear();
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const QString dump = BannerTree::dumpText({window}, at);
    EXPECT_EQ(dump, QStringLiteral("\n===== scan 2023-11-14 22:13:20 +0000 \u2014 1 window(s) =====\n"
                                   "[AXWindow]\n"
                                   "\u00B7 [?] sub=AXNotificationCenterBanner desc=\"Messages, Anna\"\n"
                                   "\u00B7 \u00B7 [AXStaticText] id=title val=\"") +
                        QString(90, u'v') + QStringLiteral("\"\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath("hv-ax-dump.txt");
    ASSERT_TRUE(BannerTree::appendDump(path, QStringLiteral("one")));
    ASSERT_TRUE(BannerTree::appendDump(path, QStringLiteral("two")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("onetwo"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // No block passes the size limit.
    EXPECT_FALSE(BannerTree::appendDump(path, QString(BannerTree::maxDumpBytes, u'x')));
    EXPECT_EQ(QFileInfo(path).size(), 6);

    // A link in its place is not followed.
    const QString target = dir.filePath("elsewhere");
    const QString link = dir.filePath("link.txt");
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(BannerTree::appendDump(link, QStringLiteral("x")));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(BannerTree, TheDumpIsSwitchedByTheEnvironmentVariableAlone)
{
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    QFile marker(QDir(home.path()).filePath(".hv-dump-ax"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    qunsetenv("HV_DUMP_AX");
    EXPECT_FALSE(BannerTree::dumpEnabled()) << "a marker file switches nothing";
    qputenv("HV_DUMP_AX", "");
    EXPECT_TRUE(BannerTree::dumpEnabled()) << "set, even empty";
    qunsetenv("HV_DUMP_AX");
    EXPECT_EQ(BannerTree::dumpPath(), QDir(home.path()).filePath("hv-ax-dump.txt"));
    qputenv("HOME", previousHome);
}
