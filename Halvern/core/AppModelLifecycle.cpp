// Start-up, the one-second tick and shutdown.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"
#include "foundation/Observe.h"
#include "platform/SessionEvents.h"

#include "agents/AgentPermissionService.h"
#include "agents/ClaudeUsageService.h"
#include "calendar/CalendarService.h"
#include "calendar/CallSessionMonitor.h"
#include "dictation/TranscriptionService.h"
#include "media/MediaRemoteService.h"
#include "media/WeatherService.h"
#include "notifications/ContactPhotoProvider.h"
#include "notifications/NotificationBannerObserver.h"
#include "notifications/NotificationDBReader.h"
#include "sensing/BluetoothConnectionMonitor.h"
#include "sensing/CapsLockMonitor.h"
#include "sensing/DownloadsMonitor.h"
#include "sensing/FocusModeMonitor.h"
#include "sensing/HIDDeviceMonitor.h"
#include "sensing/HotKeyService.h"
#include "sensing/MediaKeyInterceptor.h"
#include "sensing/ModifierChordMonitor.h"
#include "sensing/PrivacyUseMonitor.h"
#include "sensing/SystemTelemetryService.h"
#include "sensing/TrackpadGestureService.h"
#include "skins/FrontmostAppMonitor.h"
#include "tray/ScreenCaptureMonitor.h"
#include "tray/TrayStore.h"
#include "updates/CheckInService.h"
#include "updates/UpdateService.h"

namespace {
constexpr double kTickInterval = 1.0;
constexpr int kBackendCheckTicks = 15;
constexpr int kCalendarRefreshTicks = 60;
constexpr double kGreetAfterWake = 0.9;
}  // namespace

void AppModel::start()
{
    if (isRunning_) return;
    isRunning_ = true;
    emit isRunningChanged(true);

    startServices();
    updates_->start();
    observe(updates_.get(), &UpdateService::availableChanged, [this] { return updates_->available(); }, this,
            scheduler_, {false, true, true}, [this](const std::optional<UpdateService::Info>& offer) {
                if (offer && updates_->shouldShowChip()) flashUpdate(offer->version);
                refreshCompactAccessory();
            });
    if (settings_.lockScreenEnabled() && settings_.lockScreenWeatherEnabled()) weather_->start();
    if (platform_.session) platform_.session->refreshAccent();

    if (SessionEvents* session = platform_.session) {
        sessionObservers_ = {
            connect(session, &SessionEvents::accentColorChanged, this,
                    [this](const std::optional<QColor>& accent) {
                        emit accentColorChanged(accent);
                        refreshCompactAccessory();
                    }),
            connect(session, &SessionEvents::locked, this,
                    [this] {
                        playCue(SoundEffects::Cue::lock);
                        setScreenLocked(true);
                        noteScreenLock(true);
                    }),
            connect(session, &SessionEvents::unlocked, this,
                    [this] {
                        playCue(SoundEffects::Cue::unlock);
                        setScreenLocked(false);
                        noteScreenLock(false);
                    }),
            connect(session, &SessionEvents::woke, this,
                    [this] { wakeGreetTask_ = scheduler_.after(kGreetAfterWake, [this] { greet(); }); }),
        };
        session->startObserving();
    }

    tickTimer_ = scheduler_.every(kTickInterval, [this] { tick(); });
    CheckInService(*platform_.state).appLaunched();
}

void AppModel::startServices()
{
    systemTelemetry().start();
    media_->start();
    calendar_->refresh();
    if (settings_.connectivityEnabled()) {
        if (platform_.canUseBluetooth) bluetooth().start();
        hidDevices().start();
    }
    mediaKeys_->setEnabled(settings_.replaceSystemHUD());
    if (settings_.notificationsEnabled()) contactPhotos_->refreshAuthorization();
    reevaluateNotificationBackend();
    if (settings_.skinsEnabled()) frontmostApp_->start();
    if (settings_.claudeUsageEnabled()) claudeUsage_->start();
    agentPermissions_->onNewRequest = [self = QPointer<AppModel>(this)](const AgentPermissionRequest& request) {
        if (self) self->presentPermissionRequest(request);
    };
    agentPermissions_->start();
    if (settings_.agentPermissionsEnabled() && !AgentPermissionService::isHookInstalled()) agentPermissions_->installHook();
    observe(&settings_, &AppSettings::agentPermissionsEnabledChanged, [this] { return settings_.agentPermissionsEnabled(); },
            this, scheduler_, Delivery::changesNow(), [this](bool on) {
                if (on) {
                    agentPermissions_->installHook();
                } else {
                    agentPermissions_->uninstallHook();
                }
            });
    if (settings_.shelfEnabled() && settings_.clipboardCaptureEnabled()) shelf_->startMonitoring();
    if (settings_.shelfEnabled() && settings_.screenCaptureTrayEnabled()) screenCaptureMonitor_->start();
    if (settings_.privacyIndicatorsEnabled() || settings_.meetingControlsEnabled()) privacy_->start();
    if (settings_.meetingControlsEnabled()) callMonitor_->start();
    hotKeys_->start();
    const QPointer<AppModel> self(this);
    const auto openTray = [self] {
        if (self) self->openTrayFromHotKey();
    };
    modifierChord_->onChord = openTray;
    modifierChord_->start();
    trackpadGestures_->onSwipeDown = openTray;
    trackpadGestures_->isEligible = [self] { return self && self->isPointerOverNotch(); };
    if (settings_.trayNotchSwipeEnabled()) trackpadGestures_->start();
    if (settings_.capsLockEnabled()) capsLock_->start();
    if (settings_.focusConfirmEnabled()) {
        focusMode_->start();
        notificationObserver().setFocusSuppressionEnabled(true);
    }
    if (settings_.downloadsEnabled()) downloads_->start();
}

void AppModel::tick()
{
    expireSeenNotifications();
    if (++backendCheckCounter_ >= kBackendCheckTicks) {
        backendCheckCounter_ = 0;
        reevaluateNotificationBackend();
    }
    refreshCompactAccessory();
    if (++calendarRefreshCounter_ >= kCalendarRefreshTicks) {
        calendarRefreshCounter_ = 0;
        calendar_->refresh();
    }
}

void AppModel::reevaluateNotificationBackend()
{
    // The notification database when it can be read, else the banner observer.
    if (isRunning_ && settings_.notificationsEnabled()) {
        if (platform_.canReadNotificationDatabase()) {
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

void AppModel::stop()
{
    if (!isRunning_) return;
    isRunning_ = false;
    emit isRunningChanged(false);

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
    claudeUsage_->stop();
    agentPermissions_->stop();
    shelf_->stopMonitoring();
    screenCaptureMonitor_->stop();
    hotKeys_->stop();
    trackpadGestures_->stop();
    privacy_->stop();
    callMonitor_->stop();
    for (const auto& observer : sessionObservers_) disconnect(observer);
    sessionObservers_.clear();
    if (platform_.session) platform_.session->stopObserving();
    wakeGreetTask_.cancel();
    greetTask_.cancel();
    capsLock_->stop();
    focusMode_->stop();
    if (notificationObserver_) notificationObserver_->setFocusSuppressionEnabled(false);
    downloads_->stop();
    weather_->stop();
    tickTimer_.cancel();
}
