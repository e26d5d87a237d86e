#pragma once

#include "foundation/Observe.h"
#include "foundation/Scheduler.h"
#include "foundation/SettingsStore.h"
#include "media/MediaState.h"
#include "notifications/CapturedBanner.h"
#include "sensing/DeviceConnectionSnapshot.h"
#include "sensing/SystemTelemetryEvent.h"
#include "tray/AirDropService.h"
#include "tray/CloudShareService.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class AppSettings;
class AudioOutput;
class Backlight;
class PowerSource;
class CaptureDeviceUse;
class InputDeviceWatch;
class DesktopPermissions;

class AgentPermissionService;
class AgentSessions;
class AudioOutput;
class Backlight;
class MediaKeyGrab;
class BluetoothDevices;
class MediaPlayers;
class PositionSource;
class CalendarFileStore;
class CalendarServer;
class AddressBookPhotos;
class CapsLockSource;
class ModifierKeySource;
class AppBannerSwitches;
class DoNotDisturbSource;
class HotKeyGrab;
class TouchpadGestures;
class SessionEvents;
class AirDropService;
class NearbyDevices;
class BluetoothBatteryReader;
class BluetoothConnectionMonitor;
class CalendarService;
class CallSessionMonitor;
class CapsLockMonitor;
class ClaudeUsageService;
class CloudShareService;
class ContactPhotoProvider;
class DownloadsMonitor;
class FocusModeMonitor;
class MirroredAppBanners;
class FocusTimerService;
class ActiveWindow;
class Clipboard;
class ClipboardCapture;
class WindowList;
class WindowKeystrokes;
class FrontmostAppMonitor;
class BrowserServices;
class ScriptedBrowser;
class WindowCapturer;
class HIDDeviceMonitor;
class HotKeyService;
class MediaKeyInterceptor;
class MediaRemoteService;
class ModifierChordMonitor;
struct KeysHeard;
class NotificationBannerObserver;
class NotificationMonitor;
class NotificationStore;
class NotificationInboxService;
class PrivacyUseMonitor;
class QuickReplyEngine;
class ScreenCaptureMonitor;
class SystemTelemetryService;
class TextInserter;
class TrackpadGestureService;
class TextRecognizer;
class TranscriptionService;
class TrayStore;
class TrayThumbnails;
class UpdateService;
class WeatherService;
struct AirDropSnapshot;
struct CapturedBanner;
struct DeviceConnectionSnapshot;
struct MediaChange;
struct SystemTelemetryEvent;

// The services that feed the island: who owns them (this), how they feed one another, and when
// each runs. A service runs while the services run and its condition on the settings holds;
// each condition is written once, in a `runWhile` binding, and serves both start-up and every
// later change of the settings it reads. Lazily created services come to be at first use, so
// a feature that is off never wakes its desktop service.
//
// The model hears the services through Qt signals alone: a value it follows through the value's
// change signal, with observe(); an event (a key pressed, a banner captured) through a signal
// of its own, with connect(). Signals are what most of the model already listened to, a signal
// has room for every listener (the model, a view, a facade of one feature) where a callback
// has room for one, and a connection made with the model as its context ends with the model.
// The signals of a service made at first use are passed on by this class, so that the model
// connects before the service exists. A service still asks questions through a function
// (the words to expect, whether a swipe counts): that is an answer it needs, not news.
class AppServices final : public QObject {
    Q_OBJECT
public:
    // The desktop objects the services follow and drive, and what this process may use; handed
    // in so tests give fakes. Lookups of files and desktop tables (desktop entries, icons) are
    // made by the services themselves.
    struct Platform {
        SettingsStore* state = nullptr;  // the services' own state keys
        // Whether the process may use the Bluetooth stack.
        bool canUseBluetooth = true;
        // Whether the notification database can be read; when not given, the notification store
        // answers (never, on a desktop that keeps no such database).
        std::function<bool()> canReadNotificationDatabase = nullptr;
        // The desktop's sound output, backlight and power source; each outlives the services.
        // One not given is taken as absent, so nothing reaches the real desktop unasked. The
        // media keys are taken with the grab; missing devices leave their keys alone.
        AudioOutput* audio = nullptr;
        Backlight* backlight = nullptr;
        PowerSource* power = nullptr;
        MediaKeyGrab* mediaKeyGrab = nullptr;
        SessionEvents* session = nullptr;
        // The keyboard's Caps Lock, the global hot keys and the modifier keys held for the
        // chord; none given, none is followed.
        CapsLockSource* capsLock = nullptr;
        HotKeyGrab* hotKeyGrab = nullptr;
        ModifierKeySource* modifierKeys = nullptr;
        // The desktop's Do Not Disturb switch; not followed when not given.
        DoNotDisturbSource* doNotDisturb = nullptr;
        // The desktop's per-app switches for its own banners; none given, none is offered.
        AppBannerSwitches* bannerSwitches = nullptr;
        // Cameras and microphones in use by other programs; none seen when not given.
        CaptureDeviceUse* captureDevices = nullptr;
        // The fingers on the touchpads; no swipe seen when not given.
        TouchpadGestures* touchpadGestures = nullptr;
        // The input devices attached to the machine; none come or go when not given.
        InputDeviceWatch* inputDevices = nullptr;
        // What the desktop lets the app do (accessibility, microphone, screen); nothing when not given.
        DesktopPermissions* permissions = nullptr;
        // The Bluetooth devices; none given, no accessory is ever announced.
        BluetoothDevices* bluetoothDevices = nullptr;
        // The window in front; the app in front is not followed when not given.
        ActiveWindow* activeWindow = nullptr;
        // The desktop's windows, where calls are seen; none given, no call is ever found.
        WindowList* windowList = nullptr;
        // Types the call controls' shortcuts into the call's window; none given, every control fails.
        WindowKeystrokes* windowKeystrokes = nullptr;
        // The browser skin's tab reading and window pictures; none given, this desktop's own.
        ScriptedBrowser* browserScripts = nullptr;
        WindowCapturer* windowCapturer = nullptr;
        // The media players; none given, nothing is ever playing.
        MediaPlayers* mediaPlayers = nullptr;
        // Where the machine is; none given, only a pinned city has weather.
        PositionSource* position = nullptr;
        // The calendar files; none given, no calendar is read.
        CalendarFileStore* calendarFiles = nullptr;
        // The desktop's calendar server (online and local calendars); none given, only files are read.
        CalendarServer* calendarServer = nullptr;
        // The folder the tray is kept in; empty, the tray lives in memory only.
        QString trayFolder{};
        // The home folder of the coding agents' files (session logs, Claude Code's settings, the
        // permission hook) and the folder permission requests arrive in; empty, no such file is
        // touched.
        QString agentHome{};
        QString agentPermissionFolder{};
        // The clipboard; none given, nothing copied is ever seen.
        Clipboard* clipboard = nullptr;
        // The address books senders' photos are looked up in; none given, the avatars show initials.
        AddressBookPhotos* addressBooks = nullptr;
        // The notifications programs post; none given, no notification is ever heard.
        NotificationMonitor* notificationMonitor = nullptr;
        // The paired devices in reach that files can be sent to; none given, nothing is sent.
        NearbyDevices* nearbyDevices = nullptr;
        // Opens the Drive sign-in page; none given, the desktop's browser.
        std::function<bool(const QUrl&)> openBrowser{};
    };

    AppServices(AppSettings& settings, Scheduler& scheduler, Platform platform, QObject* parent = nullptr);
    ~AppServices() override;

    // Starts every service whose condition holds; once.
    void start();
    // Stops every running service; those never created are left alone.
    void stop();
    bool isRunning() const { return isRunning_; }
    // Whether choosing the notification source again can give another answer: only where the
    // desktop keeps a database of its notifications.
    bool notificationSourceCanChange();
    // The notification database when it can be read, else the banner observer.
    void reevaluateNotificationBackend();

    SystemTelemetryService& systemTelemetry();
    AudioOutput& audioOutput() const { return *platform_.audio; }
    Backlight& backlight() const { return *platform_.backlight; }
    PowerSource& powerSource() const { return *platform_.power; }
    DesktopPermissions& desktopPermissions() const { return *platform_.permissions; }
    MediaRemoteService& media() const { return *media_; }
    BluetoothConnectionMonitor& bluetooth();
    HIDDeviceMonitor& hidDevices();
    CalendarService& calendar() const { return *calendar_; }
    TranscriptionService& transcription() const { return *transcription_; }
    CloudShareService& cloudShare() const { return *cloudShare_; }
    AirDropService& airDrop();
    CallSessionMonitor& callMonitor() const { return *callMonitor_; }
    NotificationInboxService& inbox() const { return *inbox_; }
    TrayStore& shelf() const { return *shelf_; }
    // The pictures of the tray's images and recordings, made at first use.
    TrayThumbnails& trayThumbnails();
    // Lets go of what only the island's open views need (the tray's pictures) while the island
    // rests; the next view that shows them makes them again.
    void letGoOfViewCaches();
    ClipboardCapture& clipboardCapture() const { return *clipboardCapture_; }
    TextRecognizer& textRecognizer() const { return *textRecognizer_; }
    FocusTimerService& focusTimer() const { return *focusTimer_; }
    FrontmostAppMonitor& frontmostApp() const { return *frontmostApp_; }
    BrowserServices& browser() const { return *browser_; }
    PrivacyUseMonitor& privacy() const { return *privacy_; }
    ScreenCaptureMonitor& screenCaptureMonitor() const { return *screenCaptureMonitor_; }
    HotKeyService& hotKeys() const { return *hotKeys_; }
    ModifierChordMonitor& modifierChord() const { return *modifierChord_; }
    KeysHeard keysHeard() const;
    TrackpadGestureService& trackpadGestures() const { return *trackpadGestures_; }
    CapsLockMonitor& capsLock() const { return *capsLock_; }
    FocusModeMonitor& focusMode() const { return *focusMode_; }
    MirroredAppBanners& mirroredAppBanners() const { return *mirroredAppBanners_; }
    MediaKeyInterceptor& mediaKeys() const { return *mediaKeys_; }
    ClaudeUsageService& claudeUsage() const { return *claudeUsage_; }
    AgentPermissionService& agentPermissions() const { return *agentPermissions_; }
    AgentSessions& agentSessions() const { return *agentSessions_; }
    NotificationBannerObserver& notificationObserver();
    NotificationStore& notificationDBReader();
    QuickReplyEngine& quickReply();
    ContactPhotoProvider& contactPhotos() const { return *contactPhotos_; }
    TextInserter& textInserter() const { return *textInserter_; }
    DownloadsMonitor& downloads() const { return *downloads_; }
    UpdateService& updates() const { return *updates_; }
    WeatherService& weather() const { return *weather_; }
    // The machine's position, for the weather and the settings window alike.
    PositionSource& positionSource() const { return *platform_.position; }

    // How long after onboarding ends the weather is fetched: the wizard's last choices
    // (lock-screen weather among them) are stored by then.
    static constexpr double onboardingWeatherDelay = 8;

signals:
    // After each change of a setting that a run condition reads, for what shows its state.
    void runChanged();
    // What the services made at first use report, passed on here so that a listener can connect
    // before they exist.
    void systemEvent(const SystemTelemetryEvent& event);
    void deviceConnection(const DeviceConnectionSnapshot& device);
    void bannerCaptured(const CapturedBanner& banner);
    void airDropChanged(const AirDropSnapshot& snapshot);

private:
    // Runs `run(true)` at start when `condition` holds, and `run(condition())` whenever one of
    // the settings' `changes` signals alters the condition's value while the services run;
    // `delivery` says whether that happens inside the change or on a later turn.
    template <typename... Changes>
    void runWhile(std::function<bool()> condition, std::function<void(bool)> run, Delivery delivery,
                  Changes... changes);
    void wire();
    void wireWeather();
    CloudShareService::Environment cloudShareEnvironment();

    struct Binding {
        std::function<bool()> condition;
        std::function<void(bool)> run;
        bool running = false;  // what `run` was last told
    };

    AppSettings& settings_;
    Scheduler& scheduler_;
    // Stand-ins for the desktop layers the platform did not give.
    std::unique_ptr<AudioOutput> absentAudio_;
    std::unique_ptr<Backlight> absentBacklight_;
    std::unique_ptr<PowerSource> absentPower_;
    std::unique_ptr<CaptureDeviceUse> absentCaptureDevices_;
    std::unique_ptr<InputDeviceWatch> absentInputDevices_;
    std::unique_ptr<DesktopPermissions> absentPermissions_;
    std::unique_ptr<PositionSource> absentPosition_;
    std::unique_ptr<Clipboard> absentClipboard_;
    Platform platform_;
    bool isRunning_ = false;
    std::vector<Binding> bindings_;
    bool followsHookSetting_ = false;

    std::unique_ptr<SystemTelemetryService> systemTelemetry_;
    std::unique_ptr<MediaRemoteService> media_;
    std::unique_ptr<BluetoothConnectionMonitor> bluetooth_;
    std::unique_ptr<HIDDeviceMonitor> hidDevices_;
    std::unique_ptr<CalendarService> calendar_;
    std::unique_ptr<TranscriptionService> transcription_;
    std::unique_ptr<CloudShareService> cloudShare_;
    std::unique_ptr<AirDropService> airDrop_;
    std::unique_ptr<CallSessionMonitor> callMonitor_;
    std::unique_ptr<NotificationInboxService> inbox_;
    std::unique_ptr<TrayStore> shelf_;
    std::unique_ptr<TrayThumbnails> trayThumbnails_;
    std::unique_ptr<TextRecognizer> textRecognizer_;  // outlives the capture that uses it
    std::unique_ptr<ClipboardCapture> clipboardCapture_;
    std::unique_ptr<FocusTimerService> focusTimer_;
    std::unique_ptr<FrontmostAppMonitor> frontmostApp_;
    std::unique_ptr<BrowserServices> browser_;
    std::unique_ptr<PrivacyUseMonitor> privacy_;
    std::unique_ptr<DownloadsMonitor> downloads_;
    std::unique_ptr<UpdateService> updates_;
    std::unique_ptr<WeatherService> weather_;
    TaskHandle onboardingWeather_;
    TaskHandle placeChangedWeather_;
    std::unique_ptr<ScreenCaptureMonitor> screenCaptureMonitor_;
    std::unique_ptr<HotKeyService> hotKeys_;
    std::unique_ptr<ModifierChordMonitor> modifierChord_;
    std::unique_ptr<TrackpadGestureService> trackpadGestures_;
    std::unique_ptr<CapsLockMonitor> capsLock_;
    std::unique_ptr<FocusModeMonitor> focusMode_;
    std::unique_ptr<MirroredAppBanners> mirroredAppBanners_;
    std::unique_ptr<MediaKeyInterceptor> mediaKeys_;
    std::unique_ptr<AgentSessions> agentSessions_;
    std::unique_ptr<ClaudeUsageService> claudeUsage_;
    std::unique_ptr<AgentPermissionService> agentPermissions_;
    std::unique_ptr<NotificationBannerObserver> notificationObserver_;
    std::unique_ptr<NotificationStore> notificationDBReader_;
    std::unique_ptr<QuickReplyEngine> quickReply_;
    std::unique_ptr<ContactPhotoProvider> contactPhotos_;
    std::unique_ptr<TextInserter> textInserter_;
};
