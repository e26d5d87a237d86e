#include "platform/AppIdentity.h"
#include "skins/FrontmostApp.h"
#include "skins/SkinCatalog.h"

#include <gtest/gtest.h>

using Kind = SkinDefinition::Kind;

TEST(SkinCatalog, ListsTwelveBrowsersThenThreeAgents)
{
    const QList<SkinCatalog::SkinListing>& rows = SkinCatalog::allSkinnable();
    ASSERT_EQ(rows.size(), 15);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(rows[i].kind, Kind::browser) << rows[i].name.toStdString();
    EXPECT_EQ(rows[0].bundleID, QStringLiteral("com.apple.Safari"));
    EXPECT_EQ(rows[12].agentSource, AgentSource::claude);
    EXPECT_EQ(rows[13].agentSource, AgentSource::codex);
    EXPECT_EQ(rows[14].agentSource, AgentSource::antigravity);
    EXPECT_EQ(SkinCatalog::listing(QStringLiteral("com.google.antigravity-ide")), rows[14]);
    // Debian's Chromium, by its entry and its windows' class, is a browser of its own.
    EXPECT_EQ(SkinCatalog::definition(AppIdentity::bundleIdentifier("chromium", "Chromium", "chromium"), {}).kind,
              Kind::browser);
    // Debian's own Chromium, by the class its windows carry.
    EXPECT_EQ(SkinCatalog::listing(AppIdentity::bundleIdentifier({}, "Chromium", "chromium (/tmp/profile)"))->name,
              "Chromium");
    EXPECT_EQ(SkinCatalog::listing(QStringLiteral("com.google")), std::nullopt);
}

TEST(SkinCatalog, DefinitionFromTheBundleIdentifierAlone)
{
    struct Case {
        const char* bundleID;
        const char* name;
        SkinDefinition expected;
    };
    const Case cases[] = {
        {"com.apple.Safari", "", {Kind::browser, "globe", {}, {}}},
        {"com.apple.safari", "Safari", {Kind::generic, "app.dashed", {}, {}}},    // exact, case-sensitive
        {"org.example.editor", "Safari", {Kind::generic, "app.dashed", {}, {}}},  // the name never counts
        {"com.anthropic.claudefordesktop", "", {Kind::agent, "sparkle", {}, AgentSource::claude}},
        {"com.google.antigravity-ide", "", {Kind::agent, "sparkles", {}, AgentSource::antigravity}},
        {"us.zoom.xos", "", {Kind::meeting, "video.fill", MeetingApp::zoom, {}}},
        {"com.microsoft.teams2", "", {Kind::meeting, "video.fill", MeetingApp::teams, {}}},
        {"com.microsoft.teams", "", {Kind::meeting, "video.fill", MeetingApp::teams, {}}},
        {"com.figma.DesktopBeta", "", {Kind::canvas, "paintbrush.pointed.fill", {}, {}}},
        {"", "", {Kind::generic, "app.dashed", {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundleID);
        EXPECT_EQ(SkinCatalog::definition(QLatin1String(c.bundleID), QLatin1String(c.name)), c.expected);
    }
}

TEST(SkinCatalog, ContextLineFromTheWindowTitle)
{
    struct Case {
        std::optional<QString> title;
        Kind kind;
        const char* appName;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {std::nullopt, Kind::browser, "Safari", std::nullopt},
        {QString::fromUtf16(u"  Inbox \u2014 Safari \n"), Kind::browser, "Safari", "Inbox"},
        {QString::fromUtf16(u"Docs \u2014 Project \u2014 Chrome"), Kind::browser, "Chrome",
         QString::fromUtf16(u"Docs \u2014 Project")},
        {"Foo - Bar - Arc", Kind::browser, "Arc", "Foo - Bar"},
        {"Plain title", Kind::browser, "Arc", "Plain title"},
        {"Notes", Kind::generic, "Notes", std::nullopt},
        {" \n ", Kind::generic, "Notes", std::nullopt},
        {QString::fromUtf16(u"Inbox \u2014 Mail"), Kind::generic, "Mail", QString::fromUtf16(u"Inbox \u2014 Mail")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.value_or("(none)").toStdString());
        EXPECT_EQ(SkinCatalog::context(c.title, c.kind, QLatin1String(c.appName)), c.expected);
    }
}

TEST(SkinCatalog, ModelLabels)
{
    struct Case {
        std::optional<QString> raw;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"model-opus-4-1", "Opus 4.1"},
        {"claude-opus-4-1-20250805", "Opus 4.1"},
        // A date after the major number is no minor version.
        {"claude-sonnet-4-20250514", "Sonnet 4"},
        {"claude-3-5-sonnet-20241022", "Sonnet 3.5"},
        {"claude-opus-4-10-x", "Opus 4.10"},
        {"claude-opus-4-100", "Opus 4"},
        {"Sonnet-4-5-preview", "Sonnet 4.5"},
        {"model-3-5-haiku", "Haiku 3.5"},
        // Codex names its models with a minor version, a variant or a release date; the label
        // is the family and its version.
        {"gpt-5-codex", "GPT-5"},
        {"gpt-5.1-codex", "GPT-5.1"},
        {"gpt-5.3-codex", "GPT-5.3"},
        {"gpt-5.1", "GPT-5.1"},
        {"gpt-5-2025-08-07", "GPT-5"},
        {"gpt-5.2-2025-12-11", "GPT-5.2"},
        {"o3-2025-04-16", "o3"},
        {"gpt5-o3", "GPT-5"},
        {"gpt-4o", "GPT"},
        {"o3", "o3"},
        {"Custom-Model-X", "custom-model-x"},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.value_or("(none)").toStdString());
        EXPECT_EQ(SkinCatalog::prettyModel(c.raw), c.expected);
    }
}

TEST(FrontmostApp, TheSameAppWhateverItsNameProcessOrActivation)
{
    const FrontmostApp a{"com.apple.Safari", "Safari", 100, QDateTime::fromSecsSinceEpoch(1)};
    EXPECT_EQ(a, (FrontmostApp{"com.apple.Safari", "Safari 2", 200, QDateTime::fromSecsSinceEpoch(2)}));
    EXPECT_NE(a, (FrontmostApp{"com.google.Chrome", "Safari", 100, a.activatedAt}));
}

// A skinned app that runs on Linux must reach its skin from its Linux names; the rest are named
// here so that a new catalogue row needs a decision.
TEST(SkinCatalog, EveryRowWithALinuxBuildIsReachableFromItsLinuxNames)
{
    const QStringList macOnly{QStringLiteral("com.apple.Safari"),
                              QStringLiteral("com.apple.SafariTechnologyPreview"),
                              QStringLiteral("com.google.Chrome.canary"),
                              QStringLiteral("ai.perplexity.comet"),
                              QStringLiteral("company.thebrowser.Browser"),
                              QStringLiteral("com.anthropic.claudefordesktop"),
                              QStringLiteral("com.openai.codex")};
    int mapped = 0;
    for (const SkinCatalog::SkinListing& row : SkinCatalog::allSkinnable()) {
        if (macOnly.contains(row.bundleID)) continue;
        const QStringList ids = AppIdentity::desktopIdsFor(row.bundleID);
        ASSERT_FALSE(ids.isEmpty()) << row.bundleID.toStdString() << " has no Linux names";
        const QString identity = AppIdentity::bundleIdentifier(ids.first(), {}, {});
        EXPECT_EQ(SkinCatalog::listing(identity), row) << ids.first().toStdString();
        EXPECT_EQ(SkinCatalog::definition(AppIdentity::bundleIdentifier({}, ids.first().toUpper(), {}), {}).kind,
                  row.kind)
            << "by window class";
        ++mapped;
    }
    EXPECT_EQ(mapped, 8);  // Chrome, Chromium, Brave, Edge, Vivaldi, Firefox, Opera, Antigravity
}
