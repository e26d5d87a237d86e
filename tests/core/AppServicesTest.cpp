#include "core/AppServices.h"

#include "calendar/CallSessionMonitor.h"
#include "media/WeatherService.h"
#include "notifications/NotificationBannerObserver.h"
#include "notifications/NotificationStore.h"
#include "platform/AudioOutput.h"
#include "platform/fakes/FakeAudioOutput.h"
#include "platform/MediaKeyGrab.h"
#include "platform/fakes/FakeMediaKeyGrab.h"
#include "sensing/CapsLockMonitor.h"
#include "sensing/DownloadsMonitor.h"
#include "sensing/HIDDeviceMonitor.h"
#include "sensing/MediaKeyInterceptor.h"
#include "sensing/PrivacyUseMonitor.h"
#include "support/FakeHttpServer.h"
#include "support/FakePositionSource.h"
#include "support/SettingsFixture.h"
#include "tray/ScreenCaptureMonitor.h"
#include "tray/TrayStore.h"

#include <gtest/gtest.h>

namespace {

class AppServicesTest : public ::testing::Test, protected SettingsFixture {
protected:
    SettingsStore state{dir.filePath("state.ini")};
    AppServices services{settings, scheduler, {&state, true, [] { return false; }}};
};

TEST_F(AppServicesTest, EachServiceRunsWhileItsConditionHoldsAndTheServicesRun)
{
    using Probe = std::function<bool(AppServices&)>;
    struct Row {
        const char* name;
        void (AppSettings::*set)(const bool&);
        Probe running;
        bool later;
    };
    const Row rows[] = {
        {"connectivity", &AppSettings::setConnectivityEnabled,
         [](AppServices& s) { return s.hidDevices().isRunning(); }, false},
        {"system HUD", &AppSettings::setReplaceSystemHUD, [](AppServices& s) { return s.mediaKeys().isEnabled(); },
         false},
        {"caps lock", &AppSettings::setCapsLockEnabled, [](AppServices& s) { return s.capsLock().isRunning(); }, true},
        {"downloads", &AppSettings::setDownloadsEnabled, [](AppServices& s) { return s.downloads().isRunning(); },
         true},
        {"screenshots", &AppSettings::setShelfEnabled,
         [](AppServices& s) { return s.screenCaptureMonitor().isRunning(); }, true},
        {"clipboard", &AppSettings::setClipboardCaptureEnabled, [](AppServices& s) { return s.shelf().isMonitoring(); },
         true},
        {"weather", &AppSettings::setLockScreenWeatherEnabled, [](AppServices& s) { return s.weather().isRunning(); },
         true},
    };
    settings.setScreenCaptureTrayEnabled(true);
    settings.setLockScreenEnabled(true);
    for (const Row& row : rows) {
        (settings.*row.set)(true);
        EXPECT_FALSE(row.running(services)) << row.name << ": nothing runs before start";
    }
    services.start();
    for (const Row& row : rows) {
        EXPECT_TRUE(row.running(services)) << row.name;
        (settings.*row.set)(false);
        EXPECT_EQ(row.running(services), row.later) << row.name << ": stops inside the change or on a later turn";
        scheduler.runPending();
        EXPECT_FALSE(row.running(services)) << row.name;
        (settings.*row.set)(true);
        scheduler.runPending();
        EXPECT_TRUE(row.running(services)) << row.name;
    }
    services.stop();
    for (const Row& row : rows) EXPECT_FALSE(row.running(services)) << row.name;
}

// The system-HUD setting takes the keys the platform's sound output can serve, and lets them go.
TEST_F(AppServicesTest, TheSystemHUDSettingTakesTheMediaKeysOfThePlatformsDevices)
{
    FakeAudioOutput audio;
    FakeMediaKeyGrab grab;
    audio.report({true, 0.5, false, {}});
    AppServices withKeys{settings, scheduler, {.state = &state, .audio = &audio, .mediaKeyGrab = &grab}, {}};
    settings.setReplaceSystemHUD(true);
    withKeys.start();
    EXPECT_EQ(grab.held(), MediaKey::raiseVolume | MediaKey::lowerVolume | MediaKey::mute);

    int changes = 0;
    QObject::connect(&withKeys.mediaKeys(), &MediaKeyInterceptor::levelChanged,
                     [&changes](MediaKeyHUDKind, double, bool) { ++changes; });
    grab.press(MediaKey::raiseVolume);
    EXPECT_EQ(audio.requestedVolumes, std::vector<double>{0.5625});
    EXPECT_EQ(changes, 1);

    settings.setReplaceSystemHUD(false);
    EXPECT_EQ(grab.held(), MediaKeys());
    settings.setReplaceSystemHUD(true);
    withKeys.stop();
    EXPECT_EQ(grab.held(), MediaKeys());
}

// This desktop keeps no notification database: the reader says so without a file, so the banner
// observer runs and the reader's poll never starts.
TEST_F(AppServicesTest, WithoutANotificationDatabaseTheBannersAreRead)
{
    AppServices desktop{settings, scheduler, {.state = &state}, {}};
    settings.setNotificationsEnabled(true);
    desktop.start();
    EXPECT_FALSE(desktop.notificationDBReader().canReadDatabase());
    EXPECT_FALSE(desktop.notificationDBReader().isRunning());
    EXPECT_TRUE(desktop.notificationObserver().isRunning());
    desktop.reevaluateNotificationBackend();
    EXPECT_FALSE(desktop.notificationDBReader().isRunning());
    desktop.stop();
}

TEST_F(AppServicesTest, AConditionOnTwoSettingsFollowsEitherOfThem)
{
    int changes = 0;
    QObject::connect(&services, &AppServices::runChanged, [&changes] { ++changes; });
    settings.setPrivacyIndicatorsEnabled(true);
    settings.setMeetingControlsEnabled(true);
    services.start();
    ASSERT_TRUE(services.privacy().isRunning());

    const auto set = [this](void (AppSettings::*setter)(const bool&), bool on) {
        (settings.*setter)(on);
        scheduler.runPending();
    };
    set(&AppSettings::setMeetingControlsEnabled, false);
    EXPECT_TRUE(services.privacy().isRunning()) << "indicators still on";
    EXPECT_FALSE(services.callMonitor().isRunning());
    set(&AppSettings::setPrivacyIndicatorsEnabled, false);
    EXPECT_FALSE(services.privacy().isRunning());
    set(&AppSettings::setMeetingControlsEnabled, true);
    EXPECT_TRUE(services.privacy().isRunning());
    EXPECT_TRUE(services.callMonitor().isRunning());

    // Indicators on again: privacy ran anyway, yet what shows the indicator hears of the change.
    const int before = changes;
    set(&AppSettings::setPrivacyIndicatorsEnabled, true);
    EXPECT_TRUE(services.privacy().isRunning());
    EXPECT_GT(changes, before);
}

TEST_F(AppServicesTest, ChangesWhileStoppedWaitForTheNextStart)
{
    services.start();
    services.stop();
    settings.setCapsLockEnabled(false);
    settings.setCapsLockEnabled(true);
    scheduler.runPending();
    EXPECT_FALSE(services.capsLock().isRunning());
    services.start();
    EXPECT_TRUE(services.capsLock().isRunning());
}

// The services with a position source the test answers and a forecast service that holds its
// replies: each fetch of the machine's weather shows as a request for its position, each fetch
// of a pinned city's as a request to the server.
class AppServicesWeatherTest : public ::testing::Test, protected SettingsFixture {
protected:
    AppServicesWeatherTest() { settings.setWeatherForecastBaseURL(server.base().toString()); }
    AppServices::Platform platform()
    {
        AppServices::Platform p{&state, true, [] { return false; }};
        p.position = &position;
        return p;
    }

    SettingsStore state{dir.filePath("state.ini")};
    FakeHttpServer server;
    FakePositionSource position;
    AppServices services{settings, scheduler, platform()};
};

TEST_F(AppServicesWeatherTest, OnboardingsEndFetchesTheWeatherLaterWhenTheLockScreenShowsIt)
{
    for (const bool weatherShown : {false, true}) {
        settings.setHasCompletedOnboarding(false);
        settings.setLockScreenWeatherEnabled(weatherShown);
        position.requests = 0;
        settings.setHasCompletedOnboarding(true);
        scheduler.advance(AppServices::onboardingWeatherDelay - 1);
        EXPECT_EQ(position.requests, 0) << weatherShown;
        scheduler.advance(1);
        EXPECT_EQ(position.requests, weatherShown ? 1 : 0) << weatherShown;
        position.answer(std::nullopt);
    }
    // Onboarding undone before the delay is up: nothing is fetched.
    settings.setHasCompletedOnboarding(false);
    settings.setHasCompletedOnboarding(true);
    settings.setHasCompletedOnboarding(false);
    scheduler.advance(AppServices::onboardingWeatherDelay);
    EXPECT_EQ(position.requests, 1);
}

TEST_F(AppServicesWeatherTest, APlaceChangedInTheSettingsIsFetchedOnceAllOfItIsStored)
{
    settings.setHasCompletedOnboarding(true);
    scheduler.advance(AppServices::onboardingWeatherDelay);
    position.answer(std::nullopt);
    position.requests = 0;

    // A city picked: fetched for the city, the machine's position is not asked.
    settings.setWeatherCityName("Lisbon");
    settings.setWeatherLatitude(38.7167);
    settings.setWeatherLongitude(-9.1333);
    scheduler.runPending();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(server.targets().first().contains("latitude=38.717&longitude=-9.133"));
    EXPECT_EQ(position.requests, 0);

    // Back to the machine's position: three settings change, one fetch follows.
    settings.setWeatherCityName({});
    settings.setWeatherLatitude(0);
    settings.setWeatherLongitude(0);
    EXPECT_EQ(position.requests, 0) << "not before the last of them is stored";
    scheduler.runPending();
    EXPECT_EQ(position.requests, 1);
    EXPECT_EQ(server.targets().size(), 1);
}

}  // namespace
