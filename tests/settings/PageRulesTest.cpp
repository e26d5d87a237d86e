#include "settings/AppsPageRules.h"
#include "settings/CalendarPageRules.h"
#include "settings/GeneralPageRules.h"
#include "settings/NowPlayingPageRules.h"
#include "settings/TrayPageRules.h"

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>

using SkinCatalog::SkinListing;

namespace {

QStringList names(const QList<SkinListing>& listings)
{
    QStringList out;
    for (const SkinListing& listing : listings) out.append(listing.name);
    return out;
}

SkinListing app(const QString& id, SkinDefinition::Kind kind, QStringList aliases = {})
{
    SkinListing listing;
    listing.bundleID = id;
    listing.name = id;
    listing.kind = kind;
    listing.aliases = std::move(aliases);
    return listing;
}

}  // namespace

TEST(GeneralPageRulesTest, MotionTilesReadThresholdsAndWriteValuesThatReadBack)
{
    struct {
        double speed;
        const char* tile;
    } const reads[] = {{0.55, "smooth"},  {0.5, "smooth"},   {4, "smooth"},   {0.49, "fast"},
                       {0.45, "fast"},    {0.4, "fast"},     {0.3, "fast"},   {0.29, "fast"},
                       {0.28, "instant"}, {0.24, "instant"}, {0.1, "instant"}};
    for (const auto& c : reads) EXPECT_EQ(motionSelection(c.speed), c.tile) << c.speed;

    struct {
        const char16_t* tile;
        double speed;
    } const writes[] = {{u"smooth", 0.55}, {u"fast", 0.4}, {u"instant", 0.24}, {u"", 0.4}, {u"Smooth", 0.4}};
    for (const auto& c : writes) {
        const QString tile = QString::fromUtf16(c.tile);
        EXPECT_DOUBLE_EQ(animationSpeedForMotion(tile), c.speed) << tile.toStdString();
    }
    for (const char16_t* tile : {u"smooth", u"fast", u"instant"}) {
        EXPECT_EQ(motionSelection(animationSpeedForMotion(QStringView(tile))), QString::fromUtf16(tile));
    }
    SettingsFixture f;
    EXPECT_EQ(motionSelection(f.settings.animationSpeed()), "fast");  // the default speed
}

TEST(NowPlayingPageRulesTest, AmbientTilesAndIdleIslandCondition)
{
    EXPECT_EQ(ambientSelection(AmbientPreference::agent), "agent");
    EXPECT_EQ(ambientSelection(AmbientPreference::media), "media");
    EXPECT_EQ(ambientPreferenceForTile(u"media"), AmbientPreference::media);
    EXPECT_EQ(ambientPreferenceForTile(u"agent"), AmbientPreference::agent);
    EXPECT_EQ(ambientPreferenceForTile(u"Music"), AmbientPreference::agent);

    SettingsFixture f;
    EXPECT_TRUE(showsIdleIslandCard(f.settings));
    using Setter = void (AppSettings::*)(const bool&);
    for (Setter off : {Setter(&AppSettings::setSkinsEnabled), Setter(&AppSettings::setAgentSkinsEnabled),
                       Setter(&AppSettings::setAgentBackgroundEnabled)}) {
        (f.settings.*off)(false);
        EXPECT_FALSE(showsIdleIslandCard(f.settings));
        (f.settings.*off)(true);
        EXPECT_TRUE(showsIdleIslandCard(f.settings));
    }
}

TEST(CalendarPageRulesTest, SourceLabelOnFirstCalendarOfEachAccount)
{
    const QList<CalendarChoice> calendars = {
        {"a", "Home", "Work account", {}}, {"b", "Team", "Work account", {}}, {"c", "Birthdays", "Other", {}}};
    EXPECT_TRUE(showsSourceLabel(calendars, 0));
    EXPECT_FALSE(showsSourceLabel(calendars, 1));
    EXPECT_TRUE(showsSourceLabel(calendars, 2));
    EXPECT_TRUE(showsSourceLabel(calendars, -1));
    EXPECT_FALSE(showsSourceLabel(calendars, 3));
    EXPECT_TRUE(showsSourceLabel({}, 0));
}

TEST(CalendarPageRulesTest, ExclusionsAddAndRemoveOnlyTheSwitchedCalendar)
{
    QSet<QString> excluded = {"gone"};  // a calendar that no longer exists stays excluded
    excluded = excludedCalendarsWith(excluded, "work", false);
    EXPECT_EQ(excluded, (QSet<QString>{"gone", "work"}));
    excluded = excludedCalendarsWith(excluded, "work", false);
    EXPECT_EQ(excluded, (QSet<QString>{"gone", "work"}));
    excluded = excludedCalendarsWith(excluded, "work", true);
    EXPECT_EQ(excluded, (QSet<QString>{"gone"}));
    excluded = excludedCalendarsWith(excluded, "never", true);
    EXPECT_EQ(excluded, (QSet<QString>{"gone"}));
}

TEST(CalendarPageRulesTest, DotColourFallsBackWithoutAColour)
{
    EXPECT_EQ(calendarDotColor({0, 0, 0, 0}), std::nullopt);
    EXPECT_EQ(calendarDotColor({1, 0, 0, 1}), QColor::fromRgbF(1, 0, 0));
    EXPECT_EQ(calendarDotColor({2, -1, 0.5, 1}), QColor::fromRgbF(1, 0, 0.5f));  // out of range is clamped
}

TEST(CalendarPageRulesTest, AccessRowFollowsEveryStatus)
{
    using Tone = CalendarAccessRow::Tone;
    using Status = PermissionsService::Status;
    struct {
        Status status;
        Tone tone;
        const char* symbol;
        const char* title;
        const char* button;
        bool refreshes;
    } const cases[] = {
        {Status::denied, Tone::denied, "xmark.circle.fill", "Calendar access denied", "Allow Access", false},
        {Status::granted, Tone::granted, "checkmark.circle.fill", "Calendar access granted", "Refresh", true},
        {Status::notRequested, Tone::undecided, "circle.dashed", "Calendar access not requested", "Allow Access",
         false},
    };
    for (const auto& c : cases) {
        const CalendarAccessRow row = calendarAccessRow(c.status);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(row.tone, c.tone);
        EXPECT_EQ(row.symbol, c.symbol);
        EXPECT_EQ(row.title, c.title);
        EXPECT_EQ(row.buttonTitle, c.button);
        EXPECT_EQ(row.refreshes, c.refreshes);
    }
}

TEST(CalendarPageRulesTest, SourcePathsKeepOneEntryPerPlaceAndShortenHome)
{
    QStringList paths;
    paths = calendarSourcesWith(paths, "/home/ann/cal/work.ics");
    paths = calendarSourcesWith(paths, "/home/ann/cal//work.ics");  // the same file
    paths = calendarSourcesWith(paths, "/home/ann/cal/../cal/work.ics");
    paths = calendarSourcesWith(paths, "relative.ics");
    paths = calendarSourcesWith(paths, "");
    paths = calendarSourcesWith(paths, "/srv/shared/");
    EXPECT_EQ(paths, (QStringList{"/home/ann/cal/work.ics", "/srv/shared"}));

    // A stored list may hold copies written by hand: removing drops them all.
    paths = calendarSourcesWithout({"/srv/shared", "/home/ann/a.ics", "/srv/shared/"}, "/srv/shared");
    EXPECT_EQ(paths, (QStringList{"/home/ann/a.ics"}));

    EXPECT_EQ(calendarSourceLabel("/home/ann/cal/work.ics", "/home/ann"), "~/cal/work.ics");
    EXPECT_EQ(calendarSourceLabel("/home/ann", "/home/ann/"), "~");
    EXPECT_EQ(calendarSourceLabel("/home/anna/x.ics", "/home/ann"), "/home/anna/x.ics");
    EXPECT_EQ(calendarSourceLabel("/srv/x.ics", "/"), "/srv/x.ics");
}

TEST(TrayPageRulesTest, ChipCountAndDriveStatus)
{
    EXPECT_EQ(quickRevealChipText(20), "20s");
    EXPECT_EQ(quickRevealChipText(24.9), "24s");
    EXPECT_EQ(quickRevealChipText(std::numeric_limits<double>::quiet_NaN()), "0s");
    EXPECT_EQ(trayItemCountText(0), "0 items");
    EXPECT_EQ(trayItemCountText(3), "3 items");

    using Phase = CloudShareService::Phase;
    EXPECT_EQ(driveStatusText(true, Phase::connecting()), "Connected");
    EXPECT_EQ(driveStatusText(true, Phase::idle()), "Connected");
    EXPECT_EQ(driveStatusText(false, Phase::connecting()), "Waiting for browser sign-in…");
    EXPECT_EQ(driveStatusText(false, Phase::failed("no")), "Not connected");
    EXPECT_EQ(driveStatusText(false, Phase::idle()), "Not connected");
}

TEST(AppsPageRulesTest, CatalogueSortsAgentsFirstThenByNameIgnoringCase)
{
    QLocale::setDefault(QLocale(QLocale::English));
    const QList<SkinListing> sorted = sortedSkinListings(SkinCatalog::allSkinnable());
    EXPECT_EQ(names(sorted),
              (QStringList{"Antigravity", "Claude", "Codex", "Arc", "Brave", "Chrome", "Chrome Canary", "Chromium",
                           "Comet", "Edge", "Firefox", "Opera", "Safari", "Safari Technology Preview", "Vivaldi"}));
    EXPECT_EQ(names(telemetryAgents(sorted)), (QStringList{"Claude", "Codex"}));
    // The page lists only browsers with a Linux build, and every agent.
    EXPECT_EQ(names(sortedSkinListings(listingsOfThisSystem(SkinCatalog::allSkinnable()))),
              (QStringList{"Antigravity", "Claude", "Codex", "Brave", "Chrome", "Chromium", "Edge", "Firefox", "Opera",
                           "Vivaldi"}));

    // Case is ignored and equal names keep their order.
    QList<SkinListing> mixed = {app("b", SkinDefinition::Kind::browser), app("a", SkinDefinition::Kind::browser),
                                app("B", SkinDefinition::Kind::browser), app("z", SkinDefinition::Kind::agent)};
    mixed[0].name = "beta";
    mixed[2].name = "Beta";
    mixed[1].name = "Alpha";
    EXPECT_EQ(names(sortedSkinListings(mixed)), (QStringList{"z", "Alpha", "beta", "Beta"}));
}

TEST(AppsPageRulesTest, SuppressionCoversAliasesAndIsReadFromTheMainIdentifierOnly)
{
    SettingsFixture f;
    const SkinListing chrome = app("com.google.Chrome", SkinDefinition::Kind::browser, {"google-chrome", "chrome"});
    f.settings.setSuppressedSkinBundleIDs({"chrome"});
    EXPECT_TRUE(isSkinAllowed(f.settings.suppressedSkinBundleIDs(), chrome));  // an alias alone does not count

    setSkinAllowed(f.settings, chrome, false);
    EXPECT_EQ(f.settings.suppressedSkinBundleIDs(), (QStringList{"chrome", "com.google.Chrome", "google-chrome"}));
    EXPECT_FALSE(isSkinAllowed(f.settings.suppressedSkinBundleIDs(), chrome));

    setSkinAllowed(f.settings, chrome, true);
    EXPECT_TRUE(f.settings.suppressedSkinBundleIDs().isEmpty());
    EXPECT_TRUE(isSkinAllowed(f.settings.suppressedSkinBundleIDs(), chrome));
}

TEST(AppsPageRulesTest, StayListKeepsOneCopyAndDropsAliases)
{
    const SkinListing claude = app("com.anthropic.claude", SkinDefinition::Kind::agent, {"claude-desktop"});
    QStringList list = {"other", "claude-desktop", "com.anthropic.claude", "more"};
    EXPECT_FALSE(agentStays(list, claude));

    list = agentStayListWith(list, claude, false);
    EXPECT_EQ(list, (QStringList{"other", "more", "com.anthropic.claude"}));
    list = agentStayListWith(list, claude, true);
    EXPECT_EQ(list, (QStringList{"other", "more"}));
    EXPECT_TRUE(agentStays(list, claude));
    list = agentStayListWith(agentStayListWith(list, claude, false), claude, false);
    EXPECT_EQ(list.count("com.anthropic.claude"), 1);
    EXPECT_TRUE(agentStays(agentStayListWith({"claude-desktop"}, claude, true), claude));
    EXPECT_EQ(agentStayListWith({"claude-desktop"}, claude, true), QStringList{});
}

TEST(AppsPageRulesTest, MetricDefaultsToTokensAndIgnoresAliasEntries)
{
    const SkinListing codex = app("com.openai.codex", SkinDefinition::Kind::agent, {"codex-alias"});
    EXPECT_EQ(agentMetric({}, codex), "tokens");
    EXPECT_EQ(agentMetric({{"codex-alias", "state"}}, codex), "tokens");
    EXPECT_EQ(agentMetric({{"com.openai.codex", "context"}}, codex), "context");
    EXPECT_EQ(skinKindPill(SkinDefinition::Kind::agent), "agent");
    EXPECT_EQ(skinKindPill(SkinDefinition::Kind::browser), "browser");
    EXPECT_EQ(skinKindPill(SkinDefinition::Kind::generic), "browser");
}
