#include "core/AppServices.h"

#include "foundation/AppSettings.h"
#include "platform/AudioOutput.h"
#include "platform/Backlight.h"
#include "platform/Clipboard.h"
#include "platform/CaptureDeviceUse.h"
#include "platform/DesktopEntries.h"
#include "platform/DesktopPermissions.h"
#include "platform/InputDeviceWatch.h"
#include "platform/PowerSource.h"

#include "agents/AgentPermissionService.h"
#include "agents/AgentSessions.h"
#include "agents/ClaudeUsageService.h"
#include "calendar/CalendarFileStore.h"
#include "calendar/CalendarService.h"
#include "calendar/MeetingLink.h"
#include "calendar/CallSessionMonitor.h"
#include "dictation/TextInserter.h"
#include "dictation/TranscriptionService.h"
#include "media/FocusTimerService.h"
#include "media/MediaRemoteService.h"
#include "media/WeatherService.h"
#include "platform/PositionSource.h"
#include "notifications/ContactPhotoProvider.h"
#include "notifications/MirroredAppBanners.h"
#include "notifications/NotificationBannerObserver.h"
#include "notifications/NotificationStore.h"
#include "notifications/NotificationInboxService.h"
#include "notifications/QuickReplyEngine.h"
#include "sensing/PrivacyUseMonitor.h"
#include "sensing/BluetoothConnectionMonitor.h"
#include "sensing/CapsLockMonitor.h"
#include "sensing/DownloadsMonitor.h"
#include "sensing/FocusModeMonitor.h"
#include "sensing/HIDDeviceMonitor.h"
#include "sensing/HotKeyService.h"
#include "sensing/MediaKeyInterceptor.h"
#include "sensing/KeyNames.h"
#include "sensing/ModifierChordMonitor.h"
#include "sensing/SystemTelemetryService.h"
#include "sensing/TrackpadGestureService.h"
#include "skins/BrowserServices.h"
#include "skins/FrontmostAppMonitor.h"
#include "tray/AirDropService.h"
#include "tray/CloudShareService.h"
#include "tray/ScreenCaptureMonitor.h"
#include "tray/ClipboardCapture.h"
#include "tray/TextRecognizer.h"
#include "tray/TrayStore.h"
#include "tray/TrayThumbnails.h"
#include "updates/UpdateService.h"

#include <QDesktopServices>
#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

namespace {
// Meeting links whose calendar title names a call.
constexpr auto kZoomMeetingDomain = "zoom.us";
constexpr auto kMeetHost = "meet.google.com";

// The updater reads its web service and push host from the settings at each use.
UpdateService::Setup updateSetup(const AppSettings& settings)
{
    UpdateService::Setup setup;
    setup.webServiceBase = [&settings] { return settings.webServiceBaseURL(); };
    setup.pushHost = [&settings] { return settings.updatePushHost(); };
    return setup;
}
}  // namespace

AppServices::AppServices(AppSettings& settings, Scheduler& scheduler, Platform platform, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , scheduler_(scheduler)
    , platform_(std::move(platform))
    , media_(std::make_unique<MediaRemoteService>(scheduler, platform_.mediaPlayers))
    , calendar_(std::make_unique<CalendarService>(scheduler))
    , transcription_(std::make_unique<TranscriptionService>(scheduler))
    , callMonitor_(std::make_unique<CallSessionMonitor>(scheduler))
    , inbox_(std::make_unique<NotificationInboxService>())
    , shelf_(platform_.trayFolder.isEmpty() ? std::make_unique<TrayStore>(scheduler)
                                            : std::make_unique<TrayStore>(scheduler, platform_.trayFolder))
    , textRecognizer_(std::make_unique<TextRecognizer>(QString(), &scheduler))
    , focusTimer_(std::make_unique<FocusTimerService>(scheduler))
    , frontmostApp_(
          std::make_unique<FrontmostAppMonitor>(platform_.activeWindow, &FrontmostAppMonitor::resolveByDesktopEntry))
    , downloads_(std::make_unique<DownloadsMonitor>(scheduler))
    , updates_(std::make_unique<UpdateService>(scheduler, *platform_.state, updateSetup(settings)))
    , screenCaptureMonitor_(std::make_unique<ScreenCaptureMonitor>(scheduler))
    , hotKeys_(std::make_unique<HotKeyService>(scheduler, platform_.hotKeyGrab))
    , modifierChord_(std::make_unique<ModifierChordMonitor>(scheduler, platform_.modifierKeys))
    , trackpadGestures_(std::make_unique<TrackpadGestureService>(scheduler, platform_.touchpadGestures))
    , capsLock_(std::make_unique<CapsLockMonitor>(platform_.capsLock))
    , focusMode_(std::make_unique<FocusModeMonitor>(platform_.doNotDisturb))
    , mirroredAppBanners_(std::make_unique<MirroredAppBanners>(settings, platform_.bannerSwitches))
    // Without a home there is nothing to read, and no thread is needed for it.
    , agentSessions_(std::make_unique<AgentSessions>(
          scheduler, platform_.agentHome,
          platform_.agentHome.isEmpty() ? AgentWorker::Threading::inlined : AgentWorker::Threading::worker))
    , claudeUsage_(std::make_unique<ClaudeUsageService>(
          scheduler, platform_.agentHome,
          platform_.agentHome.isEmpty() ? AgentWorker::Threading::inlined : AgentWorker::Threading::worker))
    , agentPermissions_(std::make_unique<AgentPermissionService>(
          scheduler, AgentPermissionService::Paths{platform_.agentHome, platform_.agentPermissionFolder}))
    , contactPhotos_(std::make_unique<ContactPhotoProvider>(platform_.addressBooks))
    , textInserter_(std::make_unique<TextInserter>())
{
    frontmostApp_->setAgentSessions(agentSessions_.get());
    frontmostApp_->followEntries(DesktopEntries::installed());
    if (!platform_.audio) {
        absentAudio_ = std::make_unique<UnavailableAudioOutput>();
        platform_.audio = absentAudio_.get();
    }
    if (!platform_.backlight) {
        absentBacklight_ = std::make_unique<UnavailableBacklight>();
        platform_.backlight = absentBacklight_.get();
    }
    if (!platform_.power) {
        absentPower_ = std::make_unique<UnavailablePowerSource>();
        platform_.power = absentPower_.get();
    }
    if (!platform_.captureDevices) {
        absentCaptureDevices_ = std::make_unique<UnavailableCaptureDeviceUse>();
        platform_.captureDevices = absentCaptureDevices_.get();
    }
    if (!platform_.inputDevices) {
        absentInputDevices_ = std::make_unique<UnavailableInputDeviceWatch>();
        platform_.inputDevices = absentInputDevices_.get();
    }
    if (!platform_.permissions) {
        absentPermissions_ = std::make_unique<UnavailableDesktopPermissions>();
        platform_.permissions = absentPermissions_.get();
    }
    if (!platform_.position) {
        absentPosition_ = std::make_unique<UnavailablePositionSource>();
        platform_.position = absentPosition_.get();
    }
    weather_ = std::make_unique<WeatherService>(scheduler, settings, platform_.position);
    if (!platform_.clipboard) {
        absentClipboard_ = std::make_unique<UnavailableClipboard>();
        platform_.clipboard = absentClipboard_.get();
    }
    clipboardCapture_ = std::make_unique<ClipboardCapture>(*shelf_, *platform_.clipboard, *textRecognizer_);
    cloudShare_ = std::make_unique<CloudShareService>(scheduler, cloudShareEnvironment());
    privacy_ = std::make_unique<PrivacyUseMonitor>(*platform_.captureDevices);
    mediaKeys_ = std::make_unique<MediaKeyInterceptor>(
        scheduler,
        MediaKeyInterceptor::Devices{platform_.audio, platform_.backlight, platform_.mediaKeyGrab, platform_.session});
    browser_ =
        std::make_unique<BrowserServices>(BrowserServices::Platform{platform_.activeWindow, platform_.windowKeystrokes,
                                                                    platform_.browserScripts, platform_.windowCapturer},
                                          scheduler, settings, *frontmostApp_);
    wire();
    wireWeather();

    observe(
        &settings_, &AppSettings::artworkSearchBaseURLChanged, [this] { return settings_.artworkSearchBaseURL(); },
        this, scheduler_, Delivery::everyValueNow(),
        [this](const QString& base) { media_->setArtworkSearchBaseURL(QUrl(base)); });

    AppSettings* s = &settings_;
    const auto startStop = [](auto* service) {
        return [service](bool on) {
            if (on) {
                service->start();
            } else {
                service->stop();
            }
        };
    };

    runWhile([s] { return s->connectivityEnabled(); },
             [this](bool on) {
                 if (on) {
                     if (platform_.canUseBluetooth) bluetooth().start();
                     hidDevices().start();
                 } else {
                     if (bluetooth_) bluetooth_->stop();
                     if (hidDevices_) hidDevices_->stop();
                 }
             },
             Delivery::changesNow(), &AppSettings::connectivityEnabledChanged);
    runWhile([s] { return s->replaceSystemHUD(); }, [this](bool on) { mediaKeys_->setEnabled(on); },
             Delivery::changesNow(), &AppSettings::replaceSystemHUDChanged);
    runWhile([s] { return s->notificationsEnabled(); },
             [this](bool on) {
                 if (on) contactPhotos_->refreshAuthorization();
                 reevaluateNotificationBackend();
             },
             Delivery::changesLater(), &AppSettings::notificationsEnabledChanged);
    // Switching skins off leaves the monitor running: full-screen hiding and the agents' accessory
    // still follow it.
    runWhile([s] { return s->skinsEnabled(); },
             [this](bool on) {
                 if (on) frontmostApp_->start();
             },
             Delivery::changesLater(), &AppSettings::skinsEnabledChanged);
    // The background chip is all the busy session is for.
    runWhile([s] { return s->skinsEnabled() && s->agentSkinsEnabled() && s->agentBackgroundEnabled(); },
             startStop(agentSessions_.get()), Delivery::changesLater(), &AppSettings::skinsEnabledChanged,
             &AppSettings::agentSkinsEnabledChanged, &AppSettings::agentBackgroundEnabledChanged);
    runWhile([s] { return s->claudeUsageEnabled(); }, startStop(claudeUsage_.get()), Delivery::changesLater(),
             &AppSettings::claudeUsageEnabledChanged);
    runWhile([s] { return s->shelfEnabled() && s->clipboardCaptureEnabled(); },
             [this](bool on) {
                 if (on) {
                     shelf_->startMonitoring();
                     clipboardCapture_->start();
                 } else {
                     shelf_->stopMonitoring();
                     clipboardCapture_->stop();
                 }
             },
             Delivery::changesLater(), &AppSettings::shelfEnabledChanged, &AppSettings::clipboardCaptureEnabledChanged);
    runWhile([s] { return s->shelfEnabled() && s->screenCaptureTrayEnabled(); }, startStop(screenCaptureMonitor_.get()),
             Delivery::changesLater(), &AppSettings::shelfEnabledChanged,
             &AppSettings::screenCaptureTrayEnabledChanged);
    // The call monitor reads the microphone's use, so privacy runs for either.
    runWhile([s] { return s->privacyIndicatorsEnabled() || s->meetingControlsEnabled(); }, startStop(privacy_.get()),
             Delivery::changesLater(), &AppSettings::privacyIndicatorsEnabledChanged,
             &AppSettings::meetingControlsEnabledChanged);
    runWhile([s] { return s->meetingControlsEnabled(); }, startStop(callMonitor_.get()), Delivery::changesLater(),
             &AppSettings::meetingControlsEnabledChanged);
    runWhile([s] { return s->trayNotchSwipeEnabled(); }, startStop(trackpadGestures_.get()), Delivery::changesLater(),
             &AppSettings::trayNotchSwipeEnabledChanged);
    runWhile([s] { return s->capsLockEnabled(); }, startStop(capsLock_.get()), Delivery::changesLater(),
             &AppSettings::capsLockEnabledChanged);
    runWhile([s] { return s->focusConfirmEnabled(); },
             [this](bool on) {
                 if (on) {
                     focusMode_->start();
                     notificationObserver().setFocusSuppressionEnabled(true);
                 } else {
                     focusMode_->stop();
                     if (notificationObserver_) notificationObserver_->setFocusSuppressionEnabled(false);
                 }
             },
             Delivery::changesLater(), &AppSettings::focusConfirmEnabledChanged);
    runWhile([s] { return s->downloadsEnabled(); }, startStop(downloads_.get()), Delivery::changesLater(),
             &AppSettings::downloadsEnabledChanged);
    runWhile([s] { return s->lockScreenEnabled() && s->lockScreenWeatherEnabled(); }, startStop(weather_.get()),
             Delivery::changesLater(), &AppSettings::lockScreenEnabledChanged,
             &AppSettings::lockScreenWeatherEnabledChanged);
    // Dictation starts on request only; switching it off ends a session.
    runWhile([s] { return s->transcriptionEnabled(); },
             [this](bool on) {
                 if (!on) transcription_->stop();
             },
             Delivery::changesLater(), &AppSettings::transcriptionEnabledChanged);
}

AppServices::~AppServices() = default;

template <typename... Changes>
void AppServices::runWhile(std::function<bool()> condition, std::function<void(bool)> run, Delivery delivery,
                           Changes... changes)
{
    const std::size_t index = bindings_.size();
    bindings_.push_back({std::move(condition), std::move(run)});
    const auto react = [this, index](bool) {
        Binding& binding = bindings_[index];
        if (!isRunning_) return;
        // Read afresh: a later reaction runs after the settings may have moved on. Repeats are
        // told apart here, not per setting, since a condition may read several settings.
        const bool on = binding.condition();
        if (on != binding.running) {
            binding.running = on;
            binding.run(on);
        }
        // What shows a service's state may read the setting itself, changed or not.
        emit runChanged();
    };
    const Delivery everyChange{false, false, delivery.runLater};
    (observe(&settings_, changes, bindings_[index].condition, this, scheduler_, everyChange, react), ...);
}

void AppServices::wire()
{
    const QPointer<AppServices> self(this);
    downloads_->onCompleted = [self](const QUrl& file) {
        if (self && self->settings_.downloadsToTray() && self->settings_.shelfEnabled()) self->shelf_->addFiles({file});
    };
    screenCaptureMonitor_->onCapture = [self](const QUrl& file, TrayItemKind kind) {
        if (!self || !self->settings_.shelfEnabled()) return;
        if (const std::optional<TrayItem> item = self->shelf_->captureScreenCapture(file, kind))
            self->clipboardCapture_->recognizeText(*item);
    };
    // The settings file's own key; there is no page for it.
    screenCaptureMonitor_->configuredFolder = [self] {
        return self ? self->settings_.defaults().value(QStringLiteral("screenshotFolder")).toString() : QString();
    };
    clipboardCapture_->sourceApp = [self]() -> CaptureSource {
        if (!self || !self->frontmostApp_->app()) return {};
        const FrontmostApp& app = *self->frontmostApp_->app();
        return {app.bundleID.isEmpty() ? std::nullopt : std::optional(app.bundleID),
                app.name.isEmpty() ? std::nullopt : std::optional(app.name)};
    };
    transcription_->onFinalizedText = [self](const QString& text) {
        if (self && self->settings_.dictationInsertEnabled()) self->textInserter_->insert(text);
    };
    transcription_->preferredLocale = [self] { return self ? self->settings_.transcribeLocale() : QString(); };
    // Dictation types into the app in front, and only while its window is the active one: this
    // app's own windows, a window of no known app or none at all are no target.
    textInserter_->focusedAppName = [self]() -> std::optional<QString> {
        if (!self || !self->frontmostApp_->app() || !self->frontmostApp_->frontIsCapturedApp()) return std::nullopt;
        const FrontmostApp& app = *self->frontmostApp_->app();
        if (app.processID == QCoreApplication::applicationPid() || app.name.isEmpty()) return std::nullopt;
        return app.name;
    };
    // The field that has the focus is followed only while dictation listens and types.
    const auto followFocus = [this] {
        textInserter_->setFollowingFocus(transcription_->isListening() && settings_.dictationInsertEnabled());
    };
    connect(transcription_.get(), &TranscriptionService::isListeningChanged, this, followFocus);
    connect(&settings_, &AppSettings::dictationInsertEnabledChanged, this, followFocus);
    callMonitor_->calendarTitle = [self]() -> std::optional<QString> {
        if (!self || !self->settings_.calendarEnabled()) return std::nullopt;
        const auto meeting = self->calendar_->imminentMeeting(self->scheduler_.clock().wallNow());
        if (!meeting || !meeting->meetingURL) return std::nullopt;
        const QString host = meeting->meetingURL->host();
        if (!hostIsWithinDomain(host, QLatin1String(kZoomMeetingDomain)) &&
            host.compare(QLatin1String(kMeetHost), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return meeting->title;
    };
    callMonitor_->micHot = [self] { return self && self->privacy_->microphoneOn(); };
    callMonitor_->setWindowList(platform_.windowList);
    callMonitor_->setKeystrokes(platform_.windowKeystrokes);
    callMonitor_->setAccessibleApps(&browser_->accessibleApps());
    connect(privacy_.get(), &PrivacyUseMonitor::microphoneOnChanged, callMonitor_.get(),
            &CallSessionMonitor::microphoneUseChanged);

    // The calendar follows the desktop's calendar server, and reads the files and folders the
    // user chose besides the desktop's own.
    if (platform_.calendarServer) calendar_->attachServer(platform_.calendarServer);
    if (platform_.calendarFiles) {
        calendar_->attachStore(platform_.calendarFiles);
        observe(
            &settings_, &AppSettings::calendarSourcePathsChanged, [this] { return settings_.calendarSourcePaths(); },
            this, scheduler_, Delivery::everyValueNow(),
            [this](const QStringList& paths) {
                platform_.calendarFiles->setPaths(paths);
                if (isRunning_) calendar_->refresh();
            });
    }

    // The calendar leaves out the excluded calendars, at once and on every change.
    const auto applyExcludedCalendars = [this] {
        const QSet<QString> excluded = settings_.excludedCalendarIDs();
        if (excluded == calendar_->excludedCalendarIDs()) return;
        calendar_->setExcludedCalendarIDs(excluded);
        calendar_->refresh();
    };
    applyExcludedCalendars();
    observe(
        &settings_, &AppSettings::excludedCalendarIDsChanged, [this] { return settings_.excludedCalendarIDs(); }, this,
        scheduler_, Delivery::changesLater(),
        [applyExcludedCalendars](const QSet<QString>&) { applyExcludedCalendars(); });

    // The Drive client: its identifier, every value at once; its secret from the settings when
    // the share asks for it, since reading it starts the keyring.
    observe(
        &settings_, &AppSettings::cloudShareClientIDChanged, [this] { return settings_.cloudShareClientID(); }, this,
        scheduler_, Delivery::everyValueNow(), [this](const QString& id) { cloudShare_->clientID = id; });
    cloudShare_->clientSecret = [this] { return settings_.cloudShareClientSecret(); };
}

CloudShareService::Environment AppServices::cloudShareEnvironment()
{
    CloudShareService::Environment environment;
    environment.secrets = &settings_.secretStore();
    environment.clipboard = platform_.clipboard;
    environment.state = platform_.state;
    environment.openBrowser = platform_.openBrowser;
    if (!environment.openBrowser) {
        environment.openBrowser = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    }
    environment.authBaseURL = [this] { return settings_.cloudShareAuthBaseURL(); };
    environment.tokenBaseURL = [this] { return settings_.cloudShareTokenBaseURL(); };
    environment.apiBaseURL = [this] { return settings_.cloudShareAPIBaseURL(); };
    return environment;
}

void AppServices::wireWeather()
{
    // Onboarding's end: the weather is fetched once the wizard's choices are stored, when the
    // lock-screen weather is among them.
    observe(
        &settings_, &AppSettings::hasCompletedOnboardingChanged, [this] { return settings_.hasCompletedOnboarding(); },
        this, scheduler_, Delivery::changesNow(),
        [this](bool completed) {
            if (!completed) {
                onboardingWeather_.cancel();
                return;
            }
            onboardingWeather_ = scheduler_.after(onboardingWeatherDelay, [this] {
                if (settings_.lockScreenWeatherEnabled()) weather_->refreshNow();
            });
        });
    // A city picked, or the machine's own position chosen again: its name and both coordinates
    // change together, so they are fetched once, after the last of them is stored.
    const auto placeChanged = [this] {
        placeChangedWeather_ = scheduler_.after(0, [this] { weather_->refreshNow(); });
    };
    connect(&settings_, &AppSettings::weatherCityNameChanged, this, placeChanged);
    connect(&settings_, &AppSettings::weatherLatitudeChanged, this, placeChanged);
    connect(&settings_, &AppSettings::weatherLongitudeChanged, this, placeChanged);
}

void AppServices::start()
{
    if (isRunning_) return;
    isRunning_ = true;

    // The tray's index is read aside, after the island's first frame; the tray fills once it is.
    shelf_->load();
    systemTelemetry().start();
    media_->start();
    calendar_->refresh();
    // Files dropped on the island later find the paired devices already listed, and the settings
    // the desktop's switches already read.
    if (platform_.nearbyDevices) platform_.nearbyDevices->follow();
    platform_.permissions->follow();
    for (Binding& binding : bindings_) {
        binding.running = binding.condition();
        if (binding.running) binding.run(true);
    }
    agentPermissions_->start();
    if (settings_.agentPermissionsEnabled() && !agentPermissions_->isHookInstalled()) agentPermissions_->installHook();
    // From the first start on, the hook follows its setting at once, running or not.
    if (!followsHookSetting_) {
        followsHookSetting_ = true;
        observe(
            &settings_, &AppSettings::agentPermissionsEnabledChanged,
            [this] { return settings_.agentPermissionsEnabled(); }, this, scheduler_, Delivery::changesNow(),
            [this](bool on) {
                if (on) {
                    agentPermissions_->installHook();
                } else {
                    agentPermissions_->uninstallHook();
                }
            });
    }
    hotKeys_->start();
    modifierChord_->start();
    updates_->start();
}

void AppServices::stop()
{
    // A tray change still waiting for its save is written now: stop comes before quitting.
    shelf_->flushPendingSave();
    if (!isRunning_) return;
    isRunning_ = false;
    for (Binding& binding : bindings_) binding.running = false;

    // Lazily created services that never came to be have nothing to stop.
    if (systemTelemetry_) systemTelemetry_->stop();
    media_->stop();
    if (bluetooth_) bluetooth_->stop();
    if (hidDevices_) hidDevices_->stop();
    transcription_->stop();
    mediaKeys_->setEnabled(false);
    if (notificationObserver_) notificationObserver_->stop();
    if (notificationDBReader_) notificationDBReader_->stop();
    frontmostApp_->stop();
    agentSessions_->stop();
    claudeUsage_->stop();
    agentPermissions_->stop();
    shelf_->stopMonitoring();
    clipboardCapture_->stop();
    screenCaptureMonitor_->stop();
    hotKeys_->stop();
    trackpadGestures_->stop();
    privacy_->stop();
    callMonitor_->stop();
    capsLock_->stop();
    focusMode_->stop();
    if (notificationObserver_) notificationObserver_->setFocusSuppressionEnabled(false);
    downloads_->stop();
    weather_->stop();
}

bool AppServices::notificationSourceCanChange()
{
    return platform_.canReadNotificationDatabase || notificationDBReader().hasDatabase();
}

void AppServices::reevaluateNotificationBackend()
{
    if (isRunning_ && settings_.notificationsEnabled()) {
        const bool databaseReadable = platform_.canReadNotificationDatabase ? platform_.canReadNotificationDatabase()
                                                                            : notificationDBReader().canReadDatabase();
        if (databaseReadable) {
            notificationObserver().stop();
            notificationDBReader().start();
        } else {
            notificationDBReader().stop();
            notificationObserver().start();
        }
        return;
    }
    // Nothing to stop in a source that was never created.
    if (notificationObserver_) notificationObserver_->stop();
    if (notificationDBReader_) notificationDBReader_->stop();
}

SystemTelemetryService& AppServices::systemTelemetry()
{
    if (!systemTelemetry_)
        systemTelemetry_ = std::make_unique<SystemTelemetryService>(
            scheduler_, SystemTelemetryService::Sources{*platform_.audio, *platform_.backlight, *platform_.power},
            [this](const SystemTelemetryEvent& event) { emit systemEvent(event); });
    return *systemTelemetry_;
}

BluetoothConnectionMonitor& AppServices::bluetooth()
{
    if (!bluetooth_)
        bluetooth_ = std::make_unique<BluetoothConnectionMonitor>(
            platform_.bluetoothDevices,
            [this](const DeviceConnectionSnapshot& device) { emit deviceConnection(device); });
    return *bluetooth_;
}

HIDDeviceMonitor& AppServices::hidDevices()
{
    if (!hidDevices_)
        hidDevices_ = std::make_unique<HIDDeviceMonitor>(
            scheduler_, *platform_.inputDevices,
            [this](const DeviceConnectionSnapshot& device) { emit deviceConnection(device); });
    return *hidDevices_;
}

AirDropService& AppServices::airDrop()
{
    if (!airDrop_) {
        airDrop_ = std::make_unique<AirDropService>(platform_.nearbyDevices);
        airDrop_->onUpdate = [this](const AirDropSnapshot& snapshot) { emit airDropChanged(snapshot); };
    }
    return *airDrop_;
}

TrayThumbnails& AppServices::trayThumbnails()
{
    if (!trayThumbnails_) trayThumbnails_ = std::make_unique<TrayThumbnails>(scheduler_);
    return *trayThumbnails_;
}

void AppServices::letGoOfViewCaches()
{
    if (trayThumbnails_) trayThumbnails_->forget();
}

NotificationBannerObserver& AppServices::notificationObserver()
{
    if (!notificationObserver_) {
        notificationObserver_ = std::make_unique<NotificationBannerObserver>(platform_.notificationMonitor);
        notificationObserver_->onNotification = [this](const CapturedBanner& banner) { emit bannerCaptured(banner); };
    }
    return *notificationObserver_;
}

NotificationStore& AppServices::notificationDBReader()
{
    if (!notificationDBReader_) {
        notificationDBReader_ = std::make_unique<UnavailableNotificationStore>();
        notificationDBReader_->onNotification = [this](const CapturedBanner& banner) { emit bannerCaptured(banner); };
    }
    return *notificationDBReader_;
}

QuickReplyEngine& AppServices::quickReply()
{
    if (!quickReply_) quickReply_ = std::make_unique<QuickReplyEngine>();
    return *quickReply_;
}

KeysHeard AppServices::keysHeard() const
{
    return {.trayChord = modifierChord_->hearsEveryWindow(), .transcribe = hotKeys_->hearsEveryWindow()};
}
