#pragma once

#include "core/AppModel.h"
#include "platform/fakes/FakeAccessibleApps.h"
#include "platform/ActiveWindow.h"
#include "platform/fakes/FakeActiveWindow.h"
#include "platform/WindowKeystrokes.h"
#include "platform/fakes/FakeWindowKeystrokes.h"
#include "skins/unported/BrowserScripts.h"
#include "skins/fakes/FakeBrowserScriptRunner.h"
#include "skins/BrowserServices.h"
#include "platform/WindowList.h"
#include "platform/fakes/FakeWindowList.h"
#include "platform/AudioOutput.h"
#include "platform/fakes/FakeAudioOutput.h"
#include "platform/Backlight.h"
#include "platform/fakes/FakeBacklight.h"
#include "platform/BluetoothDevices.h"
#include "platform/fakes/FakeBluetoothDevices.h"
#include "platform/fakes/FakeAddressBookPhotos.h"
#include "platform/CalendarServer.h"
#include "platform/MediaPlayers.h"
#include "platform/fakes/FakeMediaPlayers.h"
#include "platform/fakes/FakeNearbyDevices.h"
#include "platform/NotificationMonitor.h"
#include "platform/fakes/FakeNotificationMonitor.h"
#include "platform/CapsLockSource.h"
#include "platform/fakes/FakeCapsLockSource.h"
#include "platform/DoNotDisturbSource.h"
#include "platform/HotKeyGrab.h"
#include "platform/fakes/FakeHotKeyGrab.h"
#include "platform/MediaKeyGrab.h"
#include "platform/fakes/FakeMediaKeyGrab.h"
#include "platform/ModifierKeySource.h"
#include "platform/fakes/FakeModifierKeySource.h"
#include "platform/CaptureDeviceUse.h"
#include "platform/fakes/FakeCaptureDeviceUse.h"
#include "platform/InputDeviceWatch.h"
#include "platform/fakes/FakeInputDeviceWatch.h"
#include "platform/DesktopPermissions.h"
#include "platform/fakes/FakeDesktopPermissions.h"
#include "sensing/PrivacyUseMonitor.h"
#include "platform/PowerSource.h"
#include "platform/fakes/FakePowerSource.h"
#include "platform/SessionEvents.h"
#include "platform/fakes/FakeSessionEvents.h"
#include "platform/TouchpadGestures.h"
#include "platform/fakes/FakeTouchpadGestures.h"
#include "calendar/CallSessionMonitor.h"
#include "media/FocusTimerService.h"
#include "media/MediaRemoteService.h"
#include "notifications/NotificationInboxService.h"
#include "sensing/BluetoothBatteryReader.h"
#include "sensing/MediaKeyInterceptor.h"
#include "updates/UpdateService.h"
#include "foundation/Haptics.h"
#include "support/FakePositionSource.h"
#include "support/FakeClipboard.h"
#include "support/RecordingHaptics.h"
#include "support/RecordingSoundEffects.h"
#include "support/SettingsFixture.h"
#include "platform/fakes/FakeDesktopShell.h"
#include "platform/fakes/FakeDoNotDisturbSource.h"

#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <vector>

// Answers battery reads from a script, on the next turn, and notes when it was asked.
class ScriptedBatteryReader final : public BluetoothBatteryReader {
public:
    explicit ScriptedBatteryReader(Scheduler& scheduler)
        : scheduler_(scheduler)
    {
    }
    void fetch(const QString& deviceName, Completion done) override
    {
        askedAt.push_back(scheduler_.now());
        askedFor.push_back(deviceName);
        std::optional<DeviceBatteryDetails> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        scheduler_.later([done = std::move(done), answer] { done(answer); });
    }

    std::deque<std::optional<DeviceBatteryDetails>> answers;
    std::vector<double> askedAt;
    std::vector<QString> askedFor;

private:
    Scheduler& scheduler_;
};

inline UpdateService::Info availableVersion(const QString& version)
{
    UpdateService::Info info;
    info.version = version;
    return info;
}

// A track that plays.
inline void playMusic(AppModel& model)
{
    MediaState state;
    state.title = "Song";
    state.duration = 100;
    state.playbackRate = 1;
    model.services().media().setState(state);
}

// A Zoom call in progress.
inline void startCall(AppModel& model)
{
    CallSessionMonitor::Session session{};
    session.provider = CallSessionMonitor::Provider::zoom();
    model.services().callMonitor().setActive(session);
}

// The sources a test gives the model in place of the harness's own recording fakes; any left
// out is the harness's fake, and the calendar follows a server only when one is given.
struct HarnessSources {
    SessionEvents* session = nullptr;
    MediaPlayers* players = nullptr;
    NotificationMonitor* notifications = nullptr;
    CalendarServer* calendar = nullptr;
    NearbyDevices* nearby = nullptr;
    // The home folder whose coding agents' logs and settings the model reads; none: no agents.
    QString agentHome{};
};

// An AppModel on a virtual clock with recording fakes around it, or the sources a test gives.
class AppModelHarness : public SettingsFixture {
public:
    explicit AppModelHarness(HarnessSources sources = {})
        : state(dir.filePath("state.ini"))
        , batteryReader(scheduler)
        , sessionSource(sources.session ? sources.session : &session)
        , playersSource(sources.players ? sources.players : &mediaPlayers)
        , notificationSource(sources.notifications ? sources.notifications : &notificationMonitor)
        , calendarServer(sources.calendar)
        , nearbySource(sources.nearby ? sources.nearby : &nearby)
        , agentHome(sources.agentHome)
        , model(settings, scheduler, platform())
    {
        Haptics::install(&settings, &haptics);
        model.services().browser().setAccessibleApps(&accessibleApps);
        model.services().callMonitor().setAccessibleApps(&accessibleApps);
        // Tests never reach the web services: a track or a place asks nobody.
        settings.setArtworkSearchBaseURL(QString());
        settings.setWeatherForecastBaseURL(QString());
        settings.setGeocodingBaseURL(QString());
        // Nor Google: a share that gets as far as asking finds no Drive there.
        settings.setCloudShareAuthBaseURL(QString());
        settings.setCloudShareTokenBaseURL(QString());
        settings.setCloudShareAPIBaseURL(QString());
        settings.setFaviconServiceOrigin(QString());
        browserScripts.available = false;
        accessibleApps.available = false;
    }
    ~AppModelHarness() { Haptics::install(nullptr, nullptr); }

    AppModel::Platform platform()
    {
        AppModel::Platform p{.sounds = &sounds, .batteryReader = &batteryReader, .desktop = &desktop};
        p.services.state = &state;
        p.services.session = sessionSource;
        p.services.canReadNotificationDatabase = [this] {
            ++databaseProbes;
            return databaseReadable;
        };
        p.services.audio = &audio;
        p.services.backlight = &backlight;
        p.services.power = &power;
        p.services.mediaKeyGrab = &mediaKeyGrab;
        p.services.capsLock = &capsLock;
        p.services.doNotDisturb = &doNotDisturb;
        p.services.hotKeyGrab = &hotKeyGrab;
        p.services.modifierKeys = &modifierKeys;
        p.services.captureDevices = &captureDevices;
        p.services.touchpadGestures = &touchpad;
        p.services.inputDevices = &inputDevices;
        p.services.permissions = &permissions;
        p.services.bluetoothDevices = &bluetoothDevices;
        p.services.activeWindow = &activeWindow;
        p.services.windowList = &windowList;
        p.services.windowKeystrokes = &windowKeystrokes;
        p.services.mediaPlayers = playersSource;
        p.services.position = &position;
        p.services.trayFolder = dir.filePath("Tray");
        // The permission service watches a folder of its own; no hook is installed without a home.
        p.services.agentHome = agentHome;
        p.services.agentPermissionFolder = dir.filePath("permissions");
        p.services.clipboard = &clipboard;
        p.services.openBrowser = [this](const QUrl& url) {  // a sign-in never reaches the desktop's browser
            openedSignIns.append(url);
            return true;
        };
        p.services.notificationMonitor = notificationSource;
        p.services.calendarServer = calendarServer;
        p.services.addressBooks = &addressBooks;
        p.services.browserScripts = &scriptedBrowser;
        p.services.nearbyDevices = nearbySource;
        return p;
    }

    // Another program uses the camera and microphone so, with the privacy monitor running as
    // its settings would have it.
    void useCaptureDevices(bool camera, bool microphone)
    {
        model.services().privacy().start();
        captureDevices.report(camera, microphone);
    }

    double elapsed() const { return scheduler.now() - start; }
    void advance(double seconds) { scheduler.advance(seconds); }

    SettingsStore state;
    double start = scheduler.now();
    RecordingHaptics haptics;
    RecordingSoundEffects sounds;
    ScriptedBatteryReader batteryReader;
    FakeSessionEvents session;
    int databaseProbes = 0;
    bool databaseReadable = false;
    SessionEvents* sessionSource;
    FakeDesktopShell desktop;
    FakeAudioOutput audio;  // absent until the test reports it
    FakeBacklight backlight;
    FakePowerSource power;
    FakeMediaKeyGrab mediaKeyGrab;
    FakeCapsLockSource capsLock;
    FakeDoNotDisturbSource doNotDisturb;
    FakeHotKeyGrab hotKeyGrab;
    FakeModifierKeySource modifierKeys;
    FakeCaptureDeviceUse captureDevices;
    FakeTouchpadGestures touchpad;
    FakeInputDeviceWatch inputDevices;
    FakeDesktopPermissions permissions;
    FakeBluetoothDevices bluetoothDevices;
    FakeActiveWindow activeWindow;          // nothing in front until the test brings a window
    FakeWindowList windowList;              // no windows until the test opens one
    FakeWindowKeystrokes windowKeystrokes;  // holds each shortcut until the test answers it
    // Browsers that take no scripts, as on this desktop, until a test makes them.
    FakeBrowserScriptRunner browserScripts;
    ScriptRunnerBrowser scriptedBrowser{browserScripts};
    // No accessibility bus, until a test makes one.
    FakeAccessibleApps accessibleApps;
    FakeMediaPlayers mediaPlayers;  // no player until the test adds one
    MediaPlayers* playersSource;
    FakePositionSource position;                  // requests wait until the test answers
    FakeClipboard clipboard;                      // empty until the test copies something
    QList<QUrl> openedSignIns;                    // the Drive sign-in pages asked for
    FakeNotificationMonitor notificationMonitor;  // nothing posted until the test posts
    FakeAddressBookPhotos addressBooks;           // no lookup answers until the test answers
    NotificationMonitor* notificationSource;
    CalendarServer* calendarServer;
    FakeNearbyDevices nearby;  // no device in reach until the test brings one
    NearbyDevices* nearbySource;
    QString agentHome;
    AppModel model;
};
