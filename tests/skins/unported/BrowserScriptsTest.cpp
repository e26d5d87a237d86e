#include "skins/unported/BrowserScripts.h"

#include "skins/unported/BrowserScriptRunner.h"
#include "skins/fakes/FakeBrowserScriptRunner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// The wire text with readable stand-ins: "|" between items, "#" between pieces.
QString wire(QString text)
{
    text.replace(u'|', BrowserController::kItemSeparator);
    text.replace(u'#', BrowserController::kPieceSeparator);
    return text;
}

BrowserTab tab(int id, const char* title, std::optional<QString> url, bool active)
{
    return {id, QString::fromUtf8(title), std::move(url), active, {}};
}

}  // namespace

TEST(BrowserControllerTest, ParsesTheTabList)
{
    struct Case {
        const char* name;
        QString answer;
        std::optional<BrowserState> expected;
    };
    const QString u1 = QStringLiteral("u1");
    const QString u2 = QStringLiteral("u2");
    const QList<Case> cases{
        {"two tabs, the second active", wire("2#A|B#u1|u2"),
         BrowserState{{tab(1, "A", u1, false), tab(2, "B", u2, true)}, u2, std::nullopt}},
        {"empty title and missing URL", wire("1#|Docs#u1|"),
         BrowserState{{tab(1, "New Tab", u1, true), tab(2, "Docs", std::nullopt, false)}, u1, std::nullopt}},
        {"more titles than URLs", wire("3#A|B|C#u1"),
         BrowserState{{tab(1, "A", u1, false), tab(2, "B", std::nullopt, false), tab(3, "C", std::nullopt, true)},
                      std::nullopt,
                      std::nullopt}},
        {"active index 0", wire("0#A#u1"), BrowserState{{tab(1, "A", u1, false)}, std::nullopt, std::nullopt}},
        {"active index past the end", wire("9#A#u1"),
         BrowserState{{tab(1, "A", u1, false)}, std::nullopt, std::nullopt}},
        {"trimmed first", wire(" 3#A#u \n"), BrowserState{{tab(1, "A", QStringLiteral("u"), false)}, {}, {}}},
        {"a leading plus", wire("+1#A#u1"), BrowserState{{tab(1, "A", u1, true)}, u1, std::nullopt}},
        {"the old separators are plain text in a title",
         QStringLiteral("2\x1e"
                        "a || b ## c\x1f"
                        "B\x1eu1\x1fu2"),
         BrowserState{{tab(1, "a || b ## c", u1, false), tab(2, "B", u2, true)}, u2, std::nullopt}},
        {"pieces past the third are ignored", wire("1#A#u1#junk"), BrowserState{{tab(1, "A", u1, true)}, u1, {}}},
        {"a domain without its leading www.", wire("1#A#https://www.awww.example.com/x"),
         BrowserState{{tab(1, "A", QStringLiteral("https://www.awww.example.com/x"), true)},
                      QStringLiteral("https://www.awww.example.com/x"),
                      QStringLiteral("awww.example.com")}},
        {"a huge active index", wire("9223372036854775807#A#u1"), BrowserState{{tab(1, "A", u1, false)}, {}, {}}},
        {"first piece x", wire("x#A#u1"), std::nullopt},
        {"first piece empty", wire("#A#u1"), std::nullopt},
        {"a sign alone", wire("-#A#u1"), std::nullopt},
        {"a spaced number", wire("1 2#A#u1"), std::nullopt},
        {"past the 64-bit range", wire("9223372036854775808#A#u1"), std::nullopt},
        {"two pieces", wire("1#A"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"the old format", QStringLiteral("2##A||B##u1||u2"), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BrowserController::parseTabList(c.answer), c.expected) << c.name;
    }
}

TEST(BrowserControllerTest, SpeaksEachDialect)
{
    using BrowserController::Dialect;
    EXPECT_EQ(BrowserController::dialectFor("com.apple.Safari"), Dialect::safari);
    EXPECT_EQ(BrowserController::dialectFor("com.apple.SafariTechnologyPreview"), Dialect::safari);
    EXPECT_EQ(BrowserController::dialectFor("com.google.Chrome"), Dialect::chromium);

    const QString safari = BrowserController::tabListScript("com.apple.SafariTechnologyPreview");
    EXPECT_TRUE(safari.startsWith("tell application id \"com.apple.SafariTechnologyPreview\"\n"));
    EXPECT_TRUE(safari.contains("\n  set ai to index of current tab of aw\n"));
    EXPECT_TRUE(safari.contains("\n    set end of titleList to (name of t)\n"));
    EXPECT_TRUE(safari.endsWith("\nend tell"));

    const QString chrome = BrowserController::tabListScript("com.brave.Browser");
    EXPECT_TRUE(chrome.startsWith("tell application id \"com.brave.Browser\"\n"));
    EXPECT_TRUE(chrome.contains("\n  set ai to active tab index of aw\n"));
    EXPECT_TRUE(chrome.contains("\n    set end of titleList to (title of t)\n"));
    // Both join with the two control characters the parser splits at.
    for (const QString& script : {safari, chrome}) {
        EXPECT_TRUE(script.contains("text item delimiters to (character id 31)"));
        EXPECT_TRUE(
            script.contains("(ai as text) & (character id 30) & (titleList as text) & (character id 30) & "
                            "(urlList as text)"));
        EXPECT_EQ(script.count(u'\n'), 11);
    }

    EXPECT_EQ(BrowserController::tabSwitchScript("com.apple.Safari", 3),
              "tell application id \"com.apple.Safari\" to tell front window to set current tab to tab 3");
    EXPECT_EQ(BrowserController::tabSwitchScript("com.google.Chrome", -2),
              "tell application id \"com.google.Chrome\" to set active tab index of front window to -2");
}

TEST(BrowserControllerTest, NewTabScriptKeepsTheUrlInsideItsString)
{
    EXPECT_EQ(BrowserController::newTabScript("com.google.Chrome", "https://e.com/?q=\"x\"\\\" & quit"),
              "tell application id \"com.google.Chrome\" to tell front window to make new tab with properties "
              "{URL:\"https://e.com/?q=%22x%22%5C%22 & quit\"}");
    EXPECT_EQ(BrowserController::newTabScript("com.apple.Safari", "https://e.com/"),
              "tell application id \"com.apple.Safari\" to tell front window to set current tab to (make new tab "
              "with properties {URL:\"https://e.com/\"})");
}

TEST(BrowserControllerTest, ClassifiesScriptFailures)
{
    using Kind = ScriptFailure::Kind;
    const QList<std::pair<int, ScriptFailure>> cases{
        {-1743, {Kind::notPermitted, -1743}}, {-600, {Kind::notRunning, -600}}, {-609, {Kind::notRunning, -609}},
        {-1728, {Kind::noSuchObject, -1728}}, {-1744, {Kind::other, -1744}},    {0, {Kind::other, 0}},
    };
    for (const auto& [number, failure] : cases) EXPECT_EQ(ScriptFailure::fromErrorNumber(number), failure) << number;
    EXPECT_FALSE(ScriptFailure::fromErrorNumber(-1744) == ScriptFailure::fromErrorNumber(-1745));
}

TEST(BrowserControllerTest, ReadsThroughTheRunnerInOrder)
{
    FakeBrowserScriptRunner runner;
    runner.answer = [](const QString& script) {
        if (script.contains("Chrome")) return ScriptResult::success(wire("1#Inbox#https://mail.example.com/"));
        return ScriptResult::failed(ScriptFailure::fromErrorNumber(-1743));
    };
    QObject context;
    QList<std::optional<BrowserState>> states;
    BrowserController::activateTabPrecise(runner, "com.google.Chrome", 1);
    BrowserController::readState(runner, "com.google.Chrome", &context, [&](auto state) { states.append(state); });
    BrowserController::readState(runner, "com.brave.Browser", &context, [&](auto state) { states.append(state); });
    EXPECT_TRUE(states.isEmpty());  // never inside the call
    QCoreApplication::processEvents();
    ASSERT_EQ(states.size(), 2);
    ASSERT_TRUE(states[0]);
    EXPECT_EQ(states[0]->domain, "mail.example.com");
    EXPECT_FALSE(states[1]);
    // The switch went before the read that followed it.
    ASSERT_EQ(runner.scripts.size(), 3);
    EXPECT_TRUE(runner.scripts[0].contains("set active tab index of front window to 1"));

    UnavailableBrowserScriptRunner unavailable;
    bool answered = false;
    BrowserController::readState(unavailable, "com.google.Chrome", &context, [&](auto state) {
        answered = true;
        EXPECT_FALSE(state);
    });
    QCoreApplication::processEvents();
    EXPECT_TRUE(answered);
}
