#include "settings/AboutPage.h"
#include "settings/LockScreenPage.h"
#include "settings/NotificationPages.h"
#include "settings/PermissionsPage.h"

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

namespace {

using Tone = StatusRowLook::Tone;

std::vector<double> durations(const AppSettings& s)
{
    return {s.activityDuration(), s.batteryDuration(), s.soundDuration(), s.displayDuration(),
            s.connectivityDuration()};
}

}  // namespace

TEST(SystemHUDRulesTest, TheSliderMakesAllFiveDurationsOneSnappedValue)
{
    SettingsFixture f;
    EXPECT_EQ(durations(f.settings), (std::vector<double>{3.8, 5.0, 1.8, 1.5, 3.8})) << "defaults differ until moved";

    const std::pair<double, double> cases[] = {{2.5, 2.5}, {2.46, 2.5}, {0.2, 1.2}, {12, 8.0}, {8.0, 8.0}, {1.2, 1.2}};
    for (const auto& [moved, stored] : cases) {
        systemhud::setChipDuration(f.settings, moved);
        for (double d : durations(f.settings)) EXPECT_NEAR(d, stored, 1e-9) << moved;
    }
    systemhud::setChipDuration(f.settings, std::nan(""));
    EXPECT_NEAR(f.settings.soundDuration(), 1.2, 1e-9) << "a value that is no number changes nothing";

    QStringList written;
    QObject::connect(&f.settings, &AppSettings::activityDurationChanged, [&] { written << "activity"; });
    QObject::connect(&f.settings, &AppSettings::batteryDurationChanged, [&] { written << "battery"; });
    QObject::connect(&f.settings, &AppSettings::soundDurationChanged, [&] { written << "sound"; });
    QObject::connect(&f.settings, &AppSettings::displayDurationChanged, [&] { written << "display"; });
    QObject::connect(&f.settings, &AppSettings::connectivityDurationChanged, [&] { written << "connectivity"; });
    systemhud::setChipDuration(f.settings, 4);
    EXPECT_EQ(written, QStringList({"activity", "battery", "sound", "display", "connectivity"}));
}

TEST(SystemHUDRulesTest, ChipTextAndKeysNotice)
{
    const std::pair<double, const char*> texts[] = {{1.2, "1.2 s"}, {8.0, "8.0 s"}, {3, "3.0 s"}, {3.8, "3.8 s"}};
    for (const auto& [seconds, text] : texts) EXPECT_EQ(systemhud::chipDurationText(seconds), text);

    EXPECT_TRUE(systemhud::showsKeysNotice(true, false));
    EXPECT_FALSE(systemhud::showsKeysNotice(true, true));
    EXPECT_FALSE(systemhud::showsKeysNotice(false, false));
    EXPECT_TRUE(systemhud::keysNotice().buttonTitle.isEmpty()) << "nothing to grant on this desktop";
}

TEST(TranscribeRulesTest, LocaleLabelsAndMicrophoneRow)
{
    const struct {
        const char* identifier;
        bool installed;
        const char* label;
    } cases[] = {
        {"en-US", true, "English (United States)"},
        {"de", true, "German"},
        {"fr-CA", false, "French (Canada) — downloads on first use"},
        {"qq-ZZ", true, "qq-ZZ"},
    };
    for (const auto& c : cases) EXPECT_EQ(transcribe::localeLabel(c.identifier, c.installed), c.label) << c.identifier;

    EXPECT_EQ(transcribe::microphoneRow(true).buttonTitle, "Permissions");
    EXPECT_EQ(transcribe::microphoneRow(true).tone, Tone::positive);
    EXPECT_EQ(transcribe::microphoneRow(false).buttonTitle, "Set up");
    EXPECT_EQ(transcribe::microphoneRow(false).title, "Microphone access needed");
}

TEST(PermissionsRulesTest, HeadersCountGrantedKindsOfTheirCard)
{
    using K = PermissionsService::Kind;
    using S = PermissionsService::Status;
    EXPECT_EQ(permissionspage::summary(permissionspage::coreKinds(), {}), "0 of 1 granted");
    EXPECT_EQ(permissionspage::summary(permissionspage::optionalKinds(), {}), "0 of 6 granted");
    const PermissionsService::Statuses some{{K::accessibility, S::granted},
                                            {K::calendar, S::granted},
                                            {K::microphone, S::denied},
                                            {K::screenRecording, S::granted}};
    EXPECT_EQ(permissionspage::summary(permissionspage::coreKinds(), some), "1 of 1 granted");
    EXPECT_EQ(permissionspage::summary(permissionspage::optionalKinds(), some), "2 of 6 granted");
}

TEST(PermissionsRulesTest, StatusLabelsAndButtons)
{
    using S = PermissionsService::Status;
    using K = PermissionsService::Kind;
    const struct {
        K kind;
        S status;
        bool available;
        const char* text;
        std::optional<QString> button;
    } cases[] = {
        {K::microphone, S::granted, true, "Granted", std::nullopt},
        {K::microphone, S::denied, true, "Denied", "Open Settings"},
        {K::microphone, S::notRequested, true, "Not granted", "Grant…"},
        {K::calendar, S::unknown, true, "Not granted", "Grant…"},
        {K::microphone, S::notRequested, false, "Not available on this desktop", std::nullopt},
        {K::automation, S::denied, false, "Not available on this desktop", std::nullopt},
        // Mirroring and sender photos work without a permission: the row says what does the job.
        {K::fullDisk, S::notRequested, false, "Not needed here", std::nullopt},
        {K::contacts, S::notRequested, false, "Not needed here", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(permissionspage::statusLook(c.kind, c.status, c.available).text, c.text);
        EXPECT_EQ(permissionspage::buttonTitle(c.status, c.available), c.button) << c.text;
    }
    EXPECT_FALSE(permissionspage::statusLook(K::microphone, S::notRequested, true).color.has_value())
        << "secondary grey";
    EXPECT_TRUE(permissionspage::reason(K::fullDisk, false, true).contains("session bus"));
    EXPECT_TRUE(permissionspage::reason(K::contacts, false, true).contains("address books"));
    EXPECT_EQ(permissionspage::reason(K::microphone, false, true), PermissionsService::reason(K::microphone, true));
    // Where the island floats, the rows name it rather than a notch.
    EXPECT_TRUE(permissionspage::reason(K::automation, true, false).contains("open tabs in the island"));
}

TEST(LockScreenRulesTest, LocationRowFollowsThePinAndTheLocationService)
{
    EXPECT_EQ(lockscreen::locationTitle(""), "My location");
    EXPECT_EQ(lockscreen::locationTitle("Portland"), "Portland");
    EXPECT_TRUE(lockscreen::locationHelp(true, true).contains("pinned"));
    EXPECT_FALSE(lockscreen::locationHelp(false, false).contains("unavailable"));
    EXPECT_TRUE(lockscreen::locationHelp(false, true).contains("unavailable"));
}

TEST(AboutRulesTest, VersionText)
{
    EXPECT_EQ(aboutpage::versionText("1.2", "345"), "1.2 (345)");
    EXPECT_EQ(aboutpage::versionText("1.2", ""), "1.2");
    EXPECT_EQ(aboutpage::versionText("", "345"), "dev");
}

// "You're up to date" only after a check got through; an offer always wins.
TEST(AboutRulesTest, UpdateRowStates)
{
    using P = UpdateService::Phase;
    using A = aboutpage::UpdateRow::Action;
    const UpdateService::Info offer{"2.0", {}, {}, {}};
    const struct {
        std::optional<UpdateService::Info> available;
        P phase;
        bool checked;
        const char* title;
        const char* subtitle;
        const char* button;
        A action;
    } cases[] = {
        {std::nullopt, P::idle, false, "Couldn't check for updates",
         "Lumeva checks lumeva.test for updates on launch and every few hours.", "Check Now", A::check},
        {std::nullopt, P::idle, true, "You're up to date",
         "Lumeva checks lumeva.test for updates on launch and every few hours.", "Check Now", A::check},
        {offer, P::idle, false, "Update available: v2.0",
         "Downloads, verifies and restarts in place. Takes a few seconds.", "Relaunch to Update", A::install},
        {offer, P::downloading, true, "Update available: v2.0", "Downloading the update…", "Updating…", A::install},
        {offer, P::installing, true, "Update available: v2.0", "Installing…", "Updating…", A::install},
    };
    for (const auto& c : cases) {
        const auto row = aboutpage::updateRow(c.available, c.phase, c.checked, "lumeva.test", true);
        EXPECT_EQ(row.look.title, c.title);
        EXPECT_EQ(row.look.subtitle, c.subtitle) << c.title;
        EXPECT_EQ(row.look.buttonTitle, c.button) << c.title;
        EXPECT_EQ(row.action, c.action) << c.title;
    }
    EXPECT_EQ(aboutpage::updateRow(std::nullopt, P::idle, true, "", true).look.subtitle,
              "Lumeva checks for updates on launch and every few hours.");
    // A build without an update service has nothing that could fail and nothing to check.
    const auto none = aboutpage::updateRow(std::nullopt, P::idle, false, "", false);
    EXPECT_EQ(none.look.title, "No update service in this build");
    EXPECT_TRUE(none.look.buttonTitle.isEmpty());
    EXPECT_EQ(none.look.tone, StatusRowLook::Tone::neutral);
    EXPECT_EQ(aboutpage::updateRow(offer, P::idle, false, "", false).look.title, "Update available: v2.0")
        << "an offer pushed anyway is still shown";
}

TEST(AboutRulesTest, ThreeNewestReleasesAreShown)
{
    QList<UpdateService::Release> releases;
    for (int i = 5; i > 0; --i) releases.append({QString::number(i), {}, {}, {}});
    EXPECT_EQ(aboutpage::shownReleases(releases).size(), 3);
    EXPECT_EQ(aboutpage::shownReleases(releases).first().version, "5");
    EXPECT_EQ(aboutpage::shownReleases(releases.mid(0, 1)).size(), 1);
}

TEST(AboutRulesTest, LinkRowsTakeOnlyHttpsAndPlainAddresses)
{
    const auto all =
        aboutpage::linkRows({"https://lumeva.test", "https://www.social.test/lumeva/", "help@lumeva.test"});
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0], (aboutpage::LinkRow{"Website", "lumeva.test", QUrl("https://lumeva.test"), true}));
    EXPECT_EQ(all[1].detail, "social.test/lumeva");
    EXPECT_EQ(all[2].url, QUrl("mailto:help@lumeva.test"));
    EXPECT_EQ(all[3],
              (aboutpage::LinkRow{"What is new", "lumeva.test/blog", QUrl("https://lumeva.test/blog/"), false}));

    const struct {
        aboutpage::LinkSettings links;
        QStringList titles;
    } cases[] = {
        {{"", "", ""}, {}},
        {{"http://lumeva.test", "javascript:alert(1)", "help@lumeva.test?subject=x"}, {}},
        {{"file:///etc/passwd", "https://user@social.test/x", "a b@c.test"}, {}},
        {{"", "https://social.test/lumeva", ""}, {"Follow along"}},
        {{"https://lumeva.test/", "", "help@lumeva.test"}, {"Website", "Support", "What is new"}},
    };
    for (const auto& c : cases) {
        QStringList titles;
        const auto rows = aboutpage::linkRows(c.links);
        for (const auto& row : rows) titles << row.title;
        EXPECT_EQ(titles, c.titles) << c.links.website.toStdString();
        if (!rows.isEmpty()) {
            EXPECT_FALSE(rows.last().divider);
        }
    }
}
