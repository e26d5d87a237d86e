#include "foundation/AppSettings.h"
#include "platform/linux/AutostartEntry.h"
#include "platform/SecretStore.h"
#include "platform/fakes/FakeSecretStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMetaProperty>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

const FakeSecretStore::Key secretItem{"com.lumeva.cloudshare", "cloudshare-client-secret"};

// One stored preference: its property, its key, its default, and another value it can hold.
struct Row {
    const char* name;
    const char* key;
    QVariant fallback;
    QVariant other;
    bool keptByReset = false;
};

Row flag(const char* name, bool fallback, const char* key = nullptr)
{
    return {name, key ? key : name, fallback, !fallback};
}
Row number(const char* name, double fallback) { return {name, name, fallback, fallback + 1.25}; }
Row text(const char* name, const char* fallback)
{
    return {name, name, QString::fromUtf8(fallback), QStringLiteral("Zürich, \"Old Town\"")};
}
Row kept(Row row)
{
    row.keptByReset = true;
    return row;
}

const std::vector<Row>& storedPreferences()
{
    static const std::vector<Row> rows = {
        flag("hoverHaptic", true),
        flag("showOnAllSpaces", true),
        flag("forceFloatingIsland", false),
        flag("hideInFullscreen", false),
        flag("replaceSystemHUD", true),
        flag("hapticFeedback", true),
        flag("contrastOutline", false, "contrastOutlineV2"),
        number("activityDuration", 3.8),
        number("batteryDuration", 5.0),
        number("soundDuration", 1.8),
        number("displayDuration", 1.5),
        number("connectivityDuration", 3.8),
        number("animationSpeed", 0.4),
        text("islandTheme", "graphite"),
        flag("batteryEnabled", true),
        flag("audioEnabled", true),
        flag("displayEnabled", true),
        flag("connectivityEnabled", true),
        flag("transcriptionEnabled", true),
        flag("notificationsEnabled", true),
        flag("mediaEnabled", true),
        flag("calendarEnabled", true),
        {"excludedCalendarIDs", "excludedCalendarIDs", QVariant::fromValue(QSet<QString>{}),
         QVariant::fromValue(QSet<QString>{"work@example.org"})},
        flag("focusEnabled", true),
        flag("shelfEnabled", true),
        flag("clipboardCaptureEnabled", true),
        flag("privacyIndicatorsEnabled", true),
        flag("meetingControlsEnabled", true),
        flag("screenCaptureTrayEnabled", true),
        flag("dictationInsertEnabled", true),
        flag("capsLockEnabled", true),
        flag("focusConfirmEnabled", true),
        text("cloudShareClientID", ""),
        flag("downloadsEnabled", true),
        flag("downloadsToTray", true),
        flag("lockScreenEnabled", true),
        flag("lockScreenWeatherEnabled", true),
        text("weatherCityName", ""),
        number("weatherLatitude", 0),
        number("weatherLongitude", 0),
        text("artworkSearchBaseURL", "https://itunes.apple.com"),
        text("weatherForecastBaseURL", "https://api.open-meteo.com"),
        text("geocodingBaseURL", "https://geocoding-api.open-meteo.com"),
        text("webServiceBaseURL", ""),
        text("updatePushHost", ""),
        text("cloudShareAuthBaseURL", "https://accounts.google.com"),
        text("cloudShareTokenBaseURL", "https://oauth2.googleapis.com"),
        text("cloudShareAPIBaseURL", "https://www.googleapis.com"),
        text("faviconServiceOrigin", "https://www.google.com"),
        flag("showPercentages", true),
        flag("soundEffectsEnabled", true),
        kept(flag("captureSoundEnabled", false)),
        flag("skinsEnabled", true),
        flag("browserSkinsEnabled", true),
        flag("agentSkinsEnabled", true),
        flag("agentBackgroundEnabled", true),
        flag("claudeUsageEnabled", true),
        flag("agentPermissionsEnabled", false),
        {"ambientPreference", "ambientPreference", QVariant::fromValue(AmbientPreference::agent),
         QVariant::fromValue(AmbientPreference::media)},
        // A list of one is the case the settings file cannot tell from a plain string.
        {"suppressedSkinBundleIDs", "suppressedSkinBundleIDs", QStringList{}, QStringList{"org.example.Browser"}},
        {"calendarSourcePaths", "calendarSourcePaths", QStringList{}, QStringList{"/home/u/Team calendars"}},
        {"agentBackgroundSuppressedIDs", "agentBackgroundSuppressedIDs", QStringList{}, QStringList{"a, b", "", "c"}},
        {"agentMetricByBundleID", "agentMetricByBundleID", QVariant::fromValue(AppSettings::StringMap{}),
         QVariant::fromValue(AppSettings::StringMap{{"org.example.Agent", "tokens"}, {"org.example.Other", "state"}})},
        flag("browserCompactControlsEnabled", true),
        flag("trayQuickRevealEnabled", true),
        number("trayQuickRevealSeconds", 20),
        flag("trayNotchSwipeEnabled", false),
        text("transcribeLocale", ""),
        flag("transcribeUseTrayVocabulary", true),
        kept(flag("hasCompletedOnboarding", false)),
        kept(flag("onboardingEmailSubmitted", false)),
        kept(flag("onboardingEmailProvided", false)),
    };
    return rows;
}

class AppSettingsTest : public ::testing::Test {
protected:
    // A store on the settings file of this test.
    std::unique_ptr<AppSettings> open() { return openFile(settingsPath()); }

    // A store on a copy of what `settings` has written to disk, so values make the round
    // trip through the file's text and not just through the in-process cache.
    std::unique_ptr<AppSettings> reopenFromDisk(AppSettings& settings)
    {
        settings.defaults().sync();
        const QString copy = dir.filePath(QStringLiteral("copy-%1.ini").arg(++copies));
        EXPECT_TRUE(QFile::copy(settings.defaults().fileName(), copy));
        return openFile(copy);
    }

    void writeSettingsFile(const QByteArray& text)
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The line the settings file holds for `value` under `key`.
    QByteArray serialised(const QString& key, const QVariant& value)
    {
        const QString scratch = dir.filePath(QStringLiteral("scratch-%1.ini").arg(++copies));
        QSettings(scratch, QSettings::IniFormat).setValue(key, value);
        QFile file(scratch);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith(key.toUtf8() + '=')) return line + '\n';
        }
        return {};
    }

    QByteArray fileText(AppSettings& settings)
    {
        settings.defaults().sync();
        QFile file(settings.defaults().fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString settingsPath() const { return dir.filePath(QStringLiteral("lumeva.conf")); }

    QTemporaryDir dir;
    FakeSecretStore secrets;
    AutostartEntry loginItem{dir.filePath(QStringLiteral("autostart"))};
    int copies = 0;

    std::unique_ptr<AppSettings> openFile(const QString& path)
    {
        return std::make_unique<AppSettings>(std::make_unique<SettingsStore>(path), secrets, loginItem);
    }
};

TEST_F(AppSettingsTest, FreshStoreHoldsExactlyTheDefaults)
{
    const auto settings = open();
    for (const Row& row : storedPreferences()) {
        EXPECT_EQ(settings->property(row.name), row.fallback) << row.name;
    }
    EXPECT_EQ(settings->cloudShareClientSecret(), QString());
    EXPECT_FALSE(settings->launchAtLogin());
    EXPECT_EQ(settings->launchAtLoginError(), QString());
    EXPECT_TRUE(settings->defaults().allKeys().isEmpty()) << "reading writes nothing";

    // Every stored preference of the store is in the table above (plus the secret).
    int writable = 0;
    const QMetaObject* meta = settings->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        if (meta->property(i).isWritable()) ++writable;
    }
    EXPECT_EQ(writable, int(storedPreferences().size()) + 1);
}

TEST_F(AppSettingsTest, EveryAssignmentWritesItsKeyAndRoundTripsThroughTheFile)
{
    const auto settings = open();
    for (const Row& row : storedPreferences()) {
        // Assigning the value it already has still writes it.
        ASSERT_TRUE(settings->setProperty(row.name, row.fallback)) << row.name;
        EXPECT_TRUE(settings->defaults().contains(row.key)) << row.name;
        settings->setProperty(row.name, row.other);
    }

    const auto reopened = reopenFromDisk(*settings);
    for (const Row& row : storedPreferences()) {
        EXPECT_EQ(reopened->property(row.name), row.other) << row.name;
    }
}

TEST_F(AppSettingsTest, AssigningAnEqualValueAnnouncesItAgain)
{
    const auto settings = open();
    std::vector<bool> announced;
    QObject::connect(settings.get(), &AppSettings::replaceSystemHUDChanged,
                     [&](bool value) { announced.push_back(value); });
    settings->setReplaceSystemHUD(true);
    settings->setReplaceSystemHUD(true);
    settings->setReplaceSystemHUD(false);
    EXPECT_EQ(announced, (std::vector<bool>{true, true, false}));
}

TEST_F(AppSettingsTest, StoredValuesReadAsTheSettingsFileSaysEvenWhenOdd)
{
    writeSettingsFile(
        "[General]\n"
        "replaceSystemHUD=false\n"
        "activityDuration=0\n"
        "batteryEnabled=0\n"
        "hideInFullscreen=true\n"
        "trayQuickRevealSeconds=7.5\n"
        "audioEnabled=maybe\n"
        "soundDuration=soon\n"
        "displayDuration=nan\n"
        "connectivityDuration=inf\n"
        "weatherLatitude=-inf\n"
        "islandTheme=glass\n"
        "ambientPreference=Media\n"
        "suppressedSkinBundleIDs=org.example.Browser\n"
        "contrastOutline=true\n" +
        serialised("agentMetricByBundleID", QVariantMap{{"org.example.Agent", "tokens"}, {"org.example.Other", 3}}));
    const auto settings = open();

    // A stored false or 0 wins over the default.
    EXPECT_FALSE(settings->replaceSystemHUD());
    EXPECT_EQ(settings->activityDuration(), 0.0);
    EXPECT_FALSE(settings->batteryEnabled());
    EXPECT_TRUE(settings->hideInFullscreen());
    EXPECT_EQ(settings->trayQuickRevealSeconds(), 7.5);
    // What does not convert reads as false or 0, not as the default.
    EXPECT_FALSE(settings->audioEnabled());
    EXPECT_EQ(settings->soundDuration(), 0.0);
    // Numbers that are not finite read as the default.
    EXPECT_EQ(settings->displayDuration(), 1.5);
    EXPECT_EQ(settings->connectivityDuration(), 3.8);
    EXPECT_EQ(settings->weatherLatitude(), 0.0);

    EXPECT_EQ(settings->islandTheme(), "glass");
    EXPECT_EQ(settings->ambientPreference(), AmbientPreference::agent);
    EXPECT_EQ(settings->suppressedSkinBundleIDs(), QStringList{"org.example.Browser"});
    EXPECT_TRUE(settings->agentMetricByBundleID().isEmpty()) << "one value is not a string";
    EXPECT_FALSE(settings->contrastOutline()) << "the retired key is never read";
    EXPECT_TRUE(settings->hoverHaptic());
}

// Durations reach timers in whole milliseconds and the speed stretches every spring: a stored
// number outside what they can use reads as the default, and the ends of the range are kept.
TEST_F(AppSettingsTest, DurationsAndAnimationSpeedOutsideTheirRangeReadAsTheDefault)
{
    EXPECT_GE(AppSettings::durationRange.min, 0.0);
    EXPECT_LE(AppSettings::durationRange.max * 1000, double(std::numeric_limits<int>::max()));
    EXPECT_LE(AppSettings::animationSpeedRange.min, 0.24) << "the fastest choice of the settings window";
    EXPECT_GE(AppSettings::animationSpeedRange.max, 0.55) << "the slowest choice of the settings window";

    struct Bounded {
        const char* name;
        double fallback;
        AppSettings::Range range;
    };
    const Bounded bounded[] = {
        {"activityDuration", 3.8, AppSettings::durationRange},
        {"batteryDuration", 5.0, AppSettings::durationRange},
        {"soundDuration", 1.8, AppSettings::durationRange},
        {"displayDuration", 1.5, AppSettings::durationRange},
        {"connectivityDuration", 3.8, AppSettings::durationRange},
        {"trayQuickRevealSeconds", 20.0, AppSettings::durationRange},
        {"animationSpeed", 0.4, AppSettings::animationSpeedRange},
    };
    // A file of its own for each reading: the settings library caches a file it has read
    // until its size or time stamp changes, and rewrites within one second may keep both.
    int files = 0;
    const auto readBack = [&](const char* name, const QByteArray& stored) {
        const QString path = dir.filePath(QStringLiteral("bounded-%1.ini").arg(++files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\n" + QByteArray(name) + "=" + stored + "\n");
        file.close();
        const auto settings = openFile(path);
        EXPECT_EQ(settings->defaults().value(name).toByteArray(), stored) << "the file is left as it is";
        return settings->property(name).toDouble();
    };
    for (const Bounded& property : bounded) {
        SCOPED_TRACE(property.name);
        // Past what a timer's int of milliseconds holds, and below zero.
        for (const char* outside : {"1e308", "2147483.648", "-5", "-1e-9"}) {
            EXPECT_EQ(readBack(property.name, outside), property.fallback) << outside;
        }
        for (double end : {property.range.min, property.range.max}) {
            EXPECT_EQ(readBack(property.name, QByteArray::number(end, 'g', 17)), end);
        }
    }
    // A speed small enough to have broken the springs, and the settings window's choices.
    EXPECT_EQ(readBack("animationSpeed", "0.015"), 0.4);
    for (double choice : {0.24, 0.4, 0.55}) EXPECT_EQ(readBack("animationSpeed", QByteArray::number(choice)), choice);
    EXPECT_EQ(readBack("soundDuration", "0.015"), 0.015);
}

TEST_F(AppSettingsTest, OnlyTheExactRawValueMediaPrefersMedia)
{
    const std::vector<std::pair<QByteArray, AmbientPreference>> cases = {
        {"media", AmbientPreference::media}, {"Media", AmbientPreference::agent},
        {"agent", AmbientPreference::agent}, {"podcasts", AmbientPreference::agent},
        {"", AmbientPreference::agent},
    };
    for (const auto& [stored, expected] : cases) {
        QTemporaryDir scratch;
        QSettings file(scratch.filePath("lumeva.conf"), QSettings::IniFormat);
        file.setValue("ambientPreference", QString::fromUtf8(stored));
        file.sync();
        AppSettings settings(std::make_unique<SettingsStore>(file.fileName()), secrets, loginItem);
        EXPECT_EQ(settings.ambientPreference(), expected) << stored.constData();
    }
}

TEST_F(AppSettingsTest, SkinSuppressionKeepsOneEntryAndRemovesEveryOccurrence)
{
    writeSettingsFile("[General]\nsuppressedSkinBundleIDs=org.a, org.b, org.a\n");
    const auto settings = open();
    int writes = 0;
    QObject::connect(settings.get(), &AppSettings::suppressedSkinBundleIDsChanged, [&] { ++writes; });

    settings->setSkinSuppressed(true, "org.b");
    settings->setSkinSuppressed(true, "");
    settings->setSkinSuppressed(false, "");
    EXPECT_EQ(writes, 0) << "already there, or no identifier: nothing happens";

    settings->setSkinSuppressed(true, "org.c");
    settings->setSkinSuppressed(true, "org.c");
    EXPECT_EQ(settings->suppressedSkinBundleIDs(), (QStringList{"org.a", "org.b", "org.a", "org.c"}));
    EXPECT_EQ(writes, 1);

    settings->setSkinSuppressed(false, "org.a");
    settings->setSkinSuppressed(false, "org.absent");
    EXPECT_EQ(settings->suppressedSkinBundleIDs(), (QStringList{"org.b", "org.c"}));
    EXPECT_EQ(writes, 3) << "unsuppressing writes even when nothing was removed";
    EXPECT_EQ(reopenFromDisk(*settings)->suppressedSkinBundleIDs(), (QStringList{"org.b", "org.c"}));
}

TEST_F(AppSettingsTest, ResetStoresExplicitDefaultsAndKeepsOnboardingAndCaptureSound)
{
    const auto before = open();
    for (const Row& row : storedPreferences()) before->setProperty(row.name, row.other);
    before->setCloudShareClientSecret("client-secret");
    before->setLaunchAtLogin(true);
    before->defaults().setValue("contrastOutline", true);
    before->defaults().setValue("experimentalGlass", true);
    const auto settings = reopenFromDisk(*before);
    ASSERT_TRUE(settings->agentPermissionsEnabled());
    bool permissionHookSwitchedOff = false;
    QObject::connect(settings.get(), &AppSettings::agentPermissionsEnabledChanged,
                     [&](bool enabled) { permissionHookSwitchedOff = !enabled; });

    settings->reset();

    for (const Row& row : storedPreferences()) {
        const QVariant expected = row.keptByReset ? row.other : row.fallback;
        EXPECT_EQ(settings->property(row.name), expected) << row.name;
        EXPECT_TRUE(settings->defaults().contains(row.key)) << row.name << " is stored explicitly";
    }
    EXPECT_TRUE(permissionHookSwitchedOff);
    EXPECT_FALSE(settings->defaults().contains("contrastOutline"));
    EXPECT_EQ(settings->cloudShareClientSecret(), QString());
    EXPECT_TRUE(secrets.secrets.isEmpty());
    EXPECT_TRUE(settings->launchAtLogin()) << "reset leaves the login item alone";
    EXPECT_TRUE(loginItem.isEnabled());

    const auto reopened = reopenFromDisk(*settings);
    EXPECT_TRUE(reopened->excludedCalendarIDs().isEmpty());
    EXPECT_TRUE(reopened->defaults().contains("excludedCalendarIDs"));
    EXPECT_TRUE(reopened->captureSoundEnabled());
    EXPECT_TRUE(reopened->hasCompletedOnboarding());
    EXPECT_FALSE(reopened->agentPermissionsEnabled());
    EXPECT_TRUE(AppSettings::experimentalGlass(reopened->defaults()));
}

TEST_F(AppSettingsTest, ClientSecretLivesInTheSecretStoreOnly)
{
    const auto settings = open();
    settings->setCloudShareClientSecret("s3cret-value");
    EXPECT_EQ(secrets.secrets.value(secretItem), "s3cret-value");
    EXPECT_FALSE(fileText(*settings).contains("s3cret-value"));
    EXPECT_EQ(open()->cloudShareClientSecret(), "s3cret-value");

    settings->setCloudShareClientSecret("");
    EXPECT_FALSE(secrets.secrets.contains(secretItem)) << "assigning nothing deletes the item";
}

TEST_F(AppSettingsTest, FailedSecretWriteIsReportedAndNeverFallsBackToClearText)
{
    secrets.writeError = "The keyring is locked.";
    const auto settings = open();
    std::vector<QString> errors;
    QObject::connect(settings.get(), &AppSettings::cloudShareSecretErrorChanged,
                     [&](const QString& error) { errors.push_back(error); });

    settings->setCloudShareClientSecret("s3cret-value");
    EXPECT_EQ(settings->cloudShareClientSecret(), "s3cret-value") << "kept in memory as assigned";
    EXPECT_EQ(settings->cloudShareSecretError(), "The keyring is locked.");
    EXPECT_TRUE(secrets.secrets.isEmpty());
    EXPECT_FALSE(fileText(*settings).contains("s3cret-value"));

    secrets.writeError.reset();
    settings->setCloudShareClientSecret("s3cret-value");
    EXPECT_EQ(secrets.secrets.value(secretItem), "s3cret-value");
    EXPECT_EQ(errors, (std::vector<QString>{"The keyring is locked.", ""}));
}

TEST_F(AppSettingsTest, ClearTextSecretMovesToTheSecretStoreOnlyOnceItIsStored)
{
    writeSettingsFile("[General]\ncloudShareClientSecret=old-secret\n");

    secrets.writeError = "No secret service.";
    {
        const auto settings = open();
        EXPECT_EQ(settings->cloudShareClientSecret(), "old-secret");
        EXPECT_EQ(settings->cloudShareSecretError(), "No secret service.");
        EXPECT_TRUE(settings->defaults().contains("cloudShareClientSecret")) << "nothing is lost";
    }

    secrets.writeError.reset();
    const auto settings = open();
    EXPECT_EQ(settings->cloudShareClientSecret(), "old-secret");
    EXPECT_EQ(settings->cloudShareSecretError(), QString());
    EXPECT_EQ(secrets.secrets.value(secretItem), "old-secret");
    EXPECT_FALSE(fileText(*settings).contains("old-secret"));
}

TEST_F(AppSettingsTest, TheSecretStoreIsReadOnlyWhenTheSecretIsFirstAskedFor)
{
    writeSettingsFile("[General]\ncloudShareClientSecret=old-secret\n");
    {
        const auto settings = open();
        EXPECT_EQ(secrets.reads, 0) << "creating the store leaves the keyring alone";
        EXPECT_EQ(secrets.changes, 0);
        EXPECT_TRUE(fileText(*settings).contains("old-secret")) << "the move waits for the first read";

        EXPECT_EQ(settings->cloudShareClientSecret(), "old-secret");
        EXPECT_EQ(settings->cloudShareSecretError(), QString());
        EXPECT_EQ(secrets.reads, 1);
        EXPECT_EQ(secrets.secrets.value(secretItem), "old-secret");
        EXPECT_FALSE(fileText(*settings).contains("old-secret"));
    }

    // The error alone also reads; an assignment before any read needs no read at all.
    struct Case {
        const char* name;
        std::function<void(AppSettings&)> first;
        QString secret;
    };
    const Case cases[] = {
        {"error first", [](AppSettings& settings) { settings.cloudShareSecretError(); }, "old-secret"},
        {"assignment first", [](AppSettings& settings) { settings.setCloudShareClientSecret("typed"); }, "typed"},
    };
    for (const Case& c : cases) {
        secrets.reads = 0;
        secrets.secrets[secretItem] = "old-secret";
        const auto settings = open();
        c.first(*settings);
        EXPECT_EQ(settings->cloudShareClientSecret(), c.secret) << c.name;
        EXPECT_EQ(settings->cloudShareClientSecret(), c.secret) << c.name;
        EXPECT_EQ(secrets.reads, c.secret == "typed" ? 0 : 1) << c.name << ": read at most once";
    }
}

TEST_F(AppSettingsTest, UnreadableSecretStoreNeitherOverwritesNorDropsTheSecret)
{
    writeSettingsFile("[General]\ncloudShareClientSecret=old-secret\n");
    secrets.secrets[secretItem] = "newer-secret";
    secrets.readError = "Timed out.";

    const auto settings = open();
    EXPECT_EQ(settings->cloudShareClientSecret(), "old-secret") << "the leftover serves for this run";
    EXPECT_EQ(settings->cloudShareSecretError(), "Timed out.");
    EXPECT_EQ(secrets.secrets.value(secretItem), "newer-secret");
    EXPECT_TRUE(settings->defaults().contains("cloudShareClientSecret"));
}

TEST_F(AppSettingsTest, LaunchAtLoginFollowsTheLoginItem)
{
    const auto settings = open();
    int announcements = 0;
    QObject::connect(settings.get(), &AppSettings::launchAtLoginChanged, [&] { ++announcements; });

    settings->setLaunchAtLogin(true);
    EXPECT_TRUE(settings->launchAtLogin());
    EXPECT_EQ(settings->launchAtLoginError(), QString());
    EXPECT_TRUE(open()->launchAtLogin()) << "read from the login item at creation";

    settings->setLaunchAtLogin(false);
    EXPECT_FALSE(settings->launchAtLogin());
    EXPECT_FALSE(QFile::exists(loginItem.entryPath()));
    EXPECT_EQ(announcements, 2);
}

TEST_F(AppSettingsTest, FailedLaunchAtLoginChangeShowsTheRealStateAndTheMessage)
{
    // The autostart folder cannot be created where a file is in the way.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const AutostartEntry blockedItem(blocker.fileName() + "/autostart");
    AppSettings settings(std::make_unique<SettingsStore>(settingsPath()), secrets, blockedItem);

    settings.setLaunchAtLogin(true);
    EXPECT_FALSE(settings.launchAtLogin());
    EXPECT_FALSE(settings.launchAtLoginError().isEmpty());

    // A later success clears the message.
    const AutostartEntry workingItem(dir.filePath("autostart"));
    AppSettings working(std::make_unique<SettingsStore>(settingsPath()), secrets, workingItem);
    working.setLaunchAtLogin(true);
    EXPECT_TRUE(working.launchAtLogin());
    EXPECT_EQ(working.launchAtLoginError(), QString());
}

TEST(AppSettingsExperimentalGlass, IsOnOnlyWhenStoredAsTrue)
{
    QTemporaryDir dir;
    const std::vector<std::pair<const char*, bool>> cases = {
        {nullptr, false}, {"true", true}, {"1", true}, {"false", false}, {"0", false}, {"glass", false},
    };
    for (const auto& [stored, expected] : cases) {
        SettingsStore file(dir.filePath(QStringLiteral("glass-%1.ini").arg(stored ? stored : "missing")));
        if (stored) file.setValue("experimentalGlass", QString::fromLatin1(stored));
        EXPECT_EQ(AppSettings::experimentalGlass(file), expected) << (stored ? stored : "missing");
    }
}

}  // namespace
