#include "notifications/QuickReplyEngine.h"
#include "notifications/unported/BannerReply.h"

#include <gtest/gtest.h>

namespace {

using Element = AccessibleElement::Ptr;

Element element(const char* role, std::vector<Element> children = {})
{
    auto made = std::make_shared<AccessibleElement>();
    made->role = QLatin1String(role);
    made->children = std::move(children);
    return made;
}

Element text(const char* value)
{
    Element made = element("AXStaticText");
    made->value = QString::fromUtf8(value);
    return made;
}

// How a banner offers its Reply.
enum class ReplyBy { action, button, nothing };

// A banner window as the notification server draws it: the app's name, the title, the message,
// a Reply action or button, and the reply field.
struct Banner {
    Element window;
    Element replyButton;
    Element field;

    Banner(const char* title, ReplyBy replyBy = ReplyBy::action)
    {
        field = element("AXTextField");
        field->valueSettable = true;
        field->actions.push_back({QStringLiteral("AXConfirm"), {}, false});
        replyButton = element("AXButton");
        replyButton->title = QStringLiteral("Reply");
        replyButton->pressable = true;
        Element group = element("AXGroup", {text("Messages"), text(title), text("See you at eight")});
        if (replyBy == ReplyBy::button) group->children.push_back(replyButton);
        group->children.push_back(field);
        window = element("AXWindow", {group});
        if (replyBy == ReplyBy::action)
            window->actions.push_back({QStringLiteral("Reply"), QStringLiteral("reply"), false});
    }

    bool replied() const { return field->value == QStringLiteral("On my way") && field->performed.size() == 1; }
    bool touched() const { return !window->performed.empty() || replyButton->presses > 0 || field->value.has_value(); }
};

IslandNotification from(const char* sender)
{
    IslandNotification notification;
    notification.bundleID = QStringLiteral("com.apple.MobileSMS");
    notification.appName = QStringLiteral("Messages");
    notification.sender = QString::fromUtf8(sender);
    notification.message = QStringLiteral("See you at eight");
    return notification;
}

QuickReplyEngine engineFor(const std::vector<Banner*>& banners, int* waits = nullptr)
{
    Element server = element("AXApplication");
    for (Banner* banner : banners) server->windows.push_back(banner->window);
    return QuickReplyEngine(BannerReply({[server] { return server; },
                                         [waits] {
                                             if (waits) ++*waits;
                                         }}),
                            [](const QString&, const QString&) { return QuickReplyEngine::AppLaunch::notInstalled; });
}

}  // namespace

TEST(QuickReplyEngine, RepliesInTheOneBannerWhoseTitleIsTheSender)
{
    Banner other("Bob"), anna("Anna");
    int waits = 0;
    QuickReplyEngine engine = engineFor({&other, &anna}, &waits);
    EXPECT_TRUE(engine.replyViaBanner(QStringLiteral("On my way"), from("anna")))
        << "the second window, the name in another case";
    EXPECT_TRUE(anna.replied());
    EXPECT_EQ(anna.window->performed, std::vector<QString>{QStringLiteral("Reply")});
    EXPECT_FALSE(other.touched());
    EXPECT_EQ(waits, 1) << "the field is looked for only after the press had time to open it";

    Banner byButton("Anna", ReplyBy::button);
    EXPECT_TRUE(engineFor({&byButton}).replyViaBanner(QStringLiteral("On my way"), from("Anna")));
    EXPECT_EQ(byButton.replyButton->presses, 1);
    EXPECT_TRUE(byButton.replied());
}

TEST(QuickReplyEngine, NeverGuessesTheConversation)
{
    struct Case {
        const char* what;
        const char* sender;
        std::vector<const char*> titles;
    };
    const Case cases[] = {
        {"a title that only contains the sender", "Al", {"Alice"}},
        {"two banners of the sender", "Anna", {"Anna", "Anna"}},
        {"the banner has gone", "Anna", {}},
        {"no sender", "", {""}},
    };
    for (const Case& c : cases) {
        std::vector<Banner> banners;
        for (const char* title : c.titles) banners.emplace_back(title);
        std::vector<Banner*> pointers;
        for (Banner& banner : banners) pointers.push_back(&banner);
        EXPECT_FALSE(engineFor(pointers).replyViaBanner(QStringLiteral("On my way"), from(c.sender))) << c.what;
        for (const Banner& banner : banners) EXPECT_FALSE(banner.touched()) << c.what;
    }
}

TEST(QuickReplyEngine, AnyRefusalFailsTheReply)
{
    struct Case {
        const char* what;
        std::function<void(Banner&)> spoil;
    };
    const Case cases[] = {
        {"no Reply", [](Banner& b) { b.window->actions.clear(); }},
        {"Reply refused", [](Banner& b) { b.window->actions.front().refused = true; }},
        {"no reply field", [](Banner& b) { b.field->role = QStringLiteral("AXGroup"); }},
        {"the field keeps its value", [](Banner& b) { b.field->valueSettable = false; }},
        {"confirmation refused", [](Banner& b) { b.field->actions.front().refused = true; }},
        {"the banner went away", [](Banner& b) { b.window->alive = false; }},
    };
    for (const Case& c : cases) {
        Banner banner("Anna");
        c.spoil(banner);
        EXPECT_FALSE(engineFor({&banner}).replyViaBanner(QStringLiteral("On my way"), from("Anna"))) << c.what;
    }

    // Without a way into the banners (this desktop's case) nothing is tried.
    EXPECT_FALSE(QuickReplyEngine().replyViaBanner(QStringLiteral("On my way"), from("Anna")));
    EXPECT_FALSE(
        QuickReplyEngine(BannerReply({[] { return Element(); }, {}})).replyViaBanner(QStringLiteral("x"), from("Anna")))
        << "the server is not running";
}
