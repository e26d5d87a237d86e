#include "shell/peek/HudRules.h"

#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"

#include <gtest/gtest.h>

#include <cmath>

using island::IslandActivity;

namespace {

TransientActivity hud(IslandActivity kind, std::optional<double> value, QString symbol = {})
{
    TransientActivity activity;
    activity.kind = kind;
    activity.value = value;
    activity.symbol = std::move(symbol);
    return activity;
}

}  // namespace

TEST(HudRules, TheSymbolFollowsTheLevelAtEachBoundary)
{
    struct Case {
        IslandActivity kind;
        std::optional<double> value;
        const char* symbol;
        const char* shown;
    };
    const Case cases[] = {
        {IslandActivity::volume, 0.01, "speaker.wave.2.fill", "speaker.slash.fill"},
        {IslandActivity::volume, 0.02, "speaker.wave.2.fill", "speaker.wave.1.fill"},
        {IslandActivity::volume, 0.3399, "speaker.wave.2.fill", "speaker.wave.1.fill"},
        {IslandActivity::volume, 0.34, "speaker.wave.2.fill", "speaker.wave.2.fill"},
        {IslandActivity::volume, 0.67, "speaker.wave.2.fill", "speaker.wave.3.fill"},
        {IslandActivity::volume, 1.4, "speaker.wave.2.fill", "speaker.wave.3.fill"},
        {IslandActivity::volume, 0, "speaker.wave.2.fill", "speaker.slash.fill"},
        {IslandActivity::volume, std::nullopt, "speaker.wave.2.fill", "speaker.slash.fill"},
        {IslandActivity::volume, 0.9, "speaker.slash.fill", "speaker.slash.fill"},   // muted at any level
        {IslandActivity::volume, 0.9, "speaker.Slash.fill", "speaker.wave.3.fill"},  // the test is exact
        {IslandActivity::brightness, 0.1799, "sun.max.fill", "sun.min"},
        {IslandActivity::brightness, 0.18, "sun.max.fill", "sun.max"},
        {IslandActivity::brightness, 0.55, "sun.max.fill", "sun.max.fill"},
        {IslandActivity::brightness, 0, "sun.max.fill", "sun.min"},
        {IslandActivity::brightness, std::nullopt, "sun.max.fill", "sun.min"},
        {IslandActivity::brightness, 1.2, "sun.max.fill", "sun.max.fill"},
        {IslandActivity::battery, 0.5, "bolt.fill", "bolt.fill"},  // others keep their own
        {IslandActivity::connectivity, std::nullopt, "keyboard", "keyboard"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HudRules::symbol(hud(c.kind, c.value, c.symbol)), c.shown)
            << island::rawValue(c.kind) << " " << c.value.value_or(-1) << " " << c.symbol;
    }
}

TEST(HudRules, TheBatteryShowsItsFillAndTurnsRedAtTwentyPercentEvenWhileCharging)
{
    struct Case {
        std::optional<double> value;
        const char* symbol;
        const char* shown;
        QColor color;
        const char* percent;
    };
    const QColor red = IslandTheme::systemRed(), green = IslandTheme::systemGreen(), white = IslandTheme::primary();
    const Case cases[] = {
        {0.1, "battery.75percent", "battery.0percent", red, "10%"},
        {0.1000001, "battery.75percent", "battery.25percent", red, "10%"},
        {0.2, "battery.75percent", "battery.25percent", red, "20%"},
        {0.21, "battery.75percent", "battery.25percent", white, "21%"},
        {0.35, "battery.75percent", "battery.25percent", white, "35%"},
        {0.65, "battery.75percent", "battery.50percent", white, "65%"},
        {0.9, "battery.75percent", "battery.75percent", white, "90%"},
        {0.91, "battery.75percent", "battery.100percent", white, "91%"},
        {1.3, "battery.75percent", "battery.100percent", white, "100%"},
        {std::nullopt, "battery.75percent", "battery.0percent", red, "0%"},
        {0.15, "bolt.fill", "battery.100percent.bolt", red, "15%"},
        {0.5, "bolt.fill", "battery.100percent.bolt", green, "50%"},
    };
    for (const Case& c : cases) {
        const TransientActivity activity = hud(IslandActivity::battery, c.value, c.symbol);
        EXPECT_EQ(HudRules::batterySymbol(activity), c.shown) << c.value.value_or(-1) << " " << c.symbol;
        EXPECT_EQ(HudRules::batteryColor(activity), c.color) << c.value.value_or(-1) << " " << c.symbol;
        EXPECT_EQ(percentText(HudRules::shownLevel(activity)), c.percent) << c.value.value_or(-1);
    }
}

TEST(HudRules, TheConnectionComesFromTheTypedFlagNotFromTheSubtitle)
{
    struct Case {
        const char* subtitle;
        std::optional<bool> connected;
        bool shown;
    };
    const Case cases[] = {
        {"Connected", true, true},
        {"Disconnected", false, false},
        // A device whose name or a translation puts the other word in the text changes nothing.
        {"Disconnected", true, true},
        {"Verbunden", true, true},
        {"Connected", false, false},
        {"Connected", std::nullopt, false},
    };
    for (const Case& c : cases) {
        TransientActivity activity = hud(IslandActivity::connectivity, std::nullopt, "keyboard");
        activity.subtitle = c.subtitle;
        activity.deviceConnected = c.connected;
        EXPECT_EQ(HudRules::isConnected(activity), c.shown) << c.subtitle << " " << c.connected.value_or(false);
    }
}

TEST(HudRules, DeviceArtStripAndRingFollowTheBatteryDetails)
{
    const auto details = [](std::optional<int> left, std::optional<int> caseLevel, std::optional<int> right,
                            std::optional<int> single, std::optional<int> product = std::nullopt) {
        return std::optional<DeviceBatteryDetails>(DeviceBatteryDetails{left, caseLevel, right, single, product});
    };
    struct Case {
        const char* what;
        const char* symbol;
        std::optional<DeviceBatteryDetails> battery;
        bool buds;
        bool strip;
        double ring;
    };
    const Case cases[] = {
        {"no details", "keyboard", std::nullopt, false, false, 1.0},
        {"only a product", "keyboard", details({}, {}, {}, {}, 8206), false, false, 1.0},
        {"a single battery", "keyboard", details({}, {}, {}, 64), false, true, 0.64},
        {"a very low one still shows an arc", "keyboard", details({}, {}, {}, 5), false, true, 0.12},
        {"an earbud makes buds", "headphones", details(80, {}, {}, {}), true, true, 0.8},
        {"the lower earbud", "headphones", details(80, 50, 15, {}), true, true, 0.15},
        {"only the case", "headphones", details({}, 40, {}, {}), false, true, 0.4},
        {"more than full", "keyboard", details({}, {}, {}, 140), false, true, 1.0},
        {"by symbol", "airpodspro", std::nullopt, true, false, 1.0},
        {"earbuds by symbol", "earbuds", std::nullopt, true, false, 1.0},
        {"the symbol test is exact", "AirPods", std::nullopt, false, false, 1.0},
    };
    for (const Case& c : cases) {
        const TransientActivity activity = hud(IslandActivity::connectivity, std::nullopt, c.symbol);
        EXPECT_EQ(HudRules::isBudsDevice(activity, c.battery), c.buds) << c.what;
        EXPECT_EQ(HudRules::showsBatteryStrip(activity, c.battery), c.strip) << c.what;
        EXPECT_EQ(HudRules::stripHeight(activity, c.battery), c.strip ? 32 : 0) << c.what;
        EXPECT_DOUBLE_EQ(HudRules::ringFill(c.battery), c.ring) << c.what;
    }
    // Only a device peek carries the strip.
    EXPECT_FALSE(HudRules::showsBatteryStrip(hud(IslandActivity::volume, 0.5), details({}, {}, {}, 50)));

    using Art = HudRules::DeviceArt;
    EXPECT_EQ(HudRules::deviceArt(true, true, true), Art::video);
    EXPECT_EQ(HudRules::deviceArt(true, false, false), Art::video);
    EXPECT_EQ(HudRules::deviceArt(false, true, true), Art::buds);
    EXPECT_EQ(HudRules::deviceArt(false, true, false), Art::symbol);  // earbuds without drawings
    EXPECT_EQ(HudRules::deviceArt(false, false, true), Art::symbol);
}

TEST(HudRules, TheAirDropMarkComesFromThePhaseNotFromTheTitle)
{
    struct Case {
        const char* title;
        std::optional<SendPhase> phase;
        HudRules::AirDropMark mark;
    };
    using Mark = HudRules::AirDropMark;
    using Kind = SendPhase;
    const Case cases[] = {
        {"AirDrop", Kind::sending, Mark::spinner},
        {"AirDrop Complete", Kind::completed, Mark::complete},
        {"AirDrop Failed", Kind::failed, Mark::failed},
        // A file called "complete failed.txt" in the title changes nothing.
        {"complete failed.txt", Kind::sending, Mark::spinner},
        {"Übertragung abgeschlossen", Kind::completed, Mark::complete},
        {"AirDrop Complete", std::nullopt, Mark::spinner},
    };
    for (const Case& c : cases) {
        TransientActivity activity = hud(IslandActivity::airdrop, std::nullopt, "dot.radiowaves.left.and.right");
        activity.title = c.title;
        activity.airDropPhase = c.phase;
        EXPECT_EQ(HudRules::airDropMark(activity), c.mark) << c.title;
    }
    // Waiting for the user to choose a device, nothing is being sent.
    TransientActivity choosing = hud(IslandActivity::airdrop, std::nullopt, "dot.radiowaves.left.and.right");
    choosing.airDropPhase = Kind::sending;
    choosing.airDropChoosing = true;
    EXPECT_EQ(HudRules::airDropMark(choosing), Mark::choose);
}

TEST(HudRules, TheStripListsLeftCaseRightOrTheSingleBatteryWithItsLevelsColoursAndBars)
{
    using Entries = QList<HudRules::StripEntry>;
    const Entries buds = HudRules::stripEntries({80, 50, 15, {}, {}});
    ASSERT_EQ(buds.size(), 3);
    EXPECT_EQ(buds[0], (HudRules::StripEntry{"airpod.left", {"B788_Left", "B788_airpod_left"}, 80}));
    EXPECT_EQ(buds[1], (HudRules::StripEntry{"airpods.chargingcase.wireless.fill", {"B788_case-closed-charged"}, 50}));
    EXPECT_EQ(buds[2], (HudRules::StripEntry{"airpod.right", {"B788_Right", "B788_airpod_right"}, 15}));
    // An earbud hides the single battery.
    EXPECT_EQ(HudRules::stripEntries({80, {}, {}, 30, {}}), (Entries{buds[0]}));
    EXPECT_EQ(HudRules::stripEntries({{}, {}, 70, 30, {}}).size(), 1);
    EXPECT_EQ(HudRules::stripEntries({{}, {}, 70, 30, {}}).first().symbol, "airpod.right");
    EXPECT_EQ(HudRules::stripEntries({{}, {}, {}, 30, {}}),
              (Entries{HudRules::StripEntry{"battery.25percent", {}, 30}}));
    EXPECT_TRUE(HudRules::stripEntries({{}, {}, {}, {}, 8206}).isEmpty());

    const std::pair<int, const char*> single[] = {
        {10, "battery.0percent"},  {11, "battery.25percent"},  {35, "battery.25percent"}, {36, "battery.50percent"},
        {65, "battery.50percent"}, {66, "battery.75percent"},  {90, "battery.75percent"}, {91, "battery.100percent"},
        {-5, "battery.0percent"},  {250, "battery.100percent"}};
    for (const auto& [level, symbol] : single) EXPECT_EQ(HudRules::singleBatterySymbol(level), symbol) << level;

    struct Level {
        int level;
        bool low;
        double bar;
    };
    const Level levels[] = {{15, true, 3.9},   {5, true, 3},     {0, true, 3},    {20, true, 5.2},
                            {21, false, 5.46}, {100, false, 26}, {180, false, 26}};
    for (const Level& l : levels) {
        EXPECT_EQ(HudRules::isLowLevel(l.level), l.low) << l.level;
        EXPECT_NEAR(HudRules::levelBarWidth(l.level), l.bar, 1e-9) << l.level;
    }
}

TEST(PeekLayout, TheNotchActivitiesAlwaysUseTheHudAndAMessageNeedsTheInbox)
{
    using Layout = HudRules::PeekLayout;
    struct Case {
        std::optional<IslandActivity> kind;
        bool hasMessage;
        Layout layout;
    };
    const Case cases[] = {
        {IslandActivity::volume, false, Layout::hud},
        {IslandActivity::brightness, true, Layout::hud},
        {IslandActivity::battery, false, Layout::hud},
        {IslandActivity::connectivity, false, Layout::hud},
        {IslandActivity::airdrop, false, Layout::hud},
        {IslandActivity::focus, false, Layout::hud},
        {IslandActivity::media, false, Layout::hud},
        {IslandActivity::notification, true, Layout::message},
        {IslandActivity::notification, false, Layout::card},
        {IslandActivity::home, false, Layout::greeting},
        {IslandActivity::calendar, true, Layout::card},
        {IslandActivity::transcribe, false, Layout::card},
        {std::nullopt, true, Layout::card},
    };
    for (const Case& c : cases) {
        std::optional<TransientActivity> shown;
        if (c.kind) shown = hud(*c.kind, 0.5, "bell.fill");
        EXPECT_EQ(HudRules::peekLayout(shown, c.hasMessage), c.layout)
            << (c.kind ? island::rawValue(*c.kind) : "none") << " " << c.hasMessage;
    }
    EXPECT_EQ(HudRules::peekGlyphColors(hud(IslandActivity::calendar, 0.5)),
              (QList<QColor>{IslandTheme::systemRed(), IslandTheme::systemPink()}));
    EXPECT_EQ(HudRules::peekGlyphColors(std::nullopt),
              (QList<QColor>{IslandTheme::accentBlue(), IslandTheme::accent()}));
}
