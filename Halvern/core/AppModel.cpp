// The model's services: which it owns, the callbacks they report through, and the
// subscriptions through which settings start and stop them.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"
#include "foundation/Observe.h"
#include "core/TrayVocabulary.h"

#include "agents/AgentPermissionService.h"
#include "agents/ClaudeUsageService.h"
#include "calendar/CalendarService.h"
#include "calendar/CallSessionMonitor.h"
#include "dictation/TextInserter.h"
#include "dictation/TranscriptionService.h"
#include "media/FocusTimerService.h"
#include "media/MediaRemoteService.h"
#include "media/WeatherService.h"
#include "notifications/ContactPhotoProvider.h"
#include "notifications/NotificationBannerObserver.h"
#include "notifications/NotificationDBReader.h"
#include "notifications/NotificationInboxService.h"
#include "notifications/QuickReplyEngine.h"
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
#include "tray/AirDropService.h"
#include "tray/CloudShareService.h"
#include "tray/ScreenCaptureMonitor.h"
#include "tray/TrayStore.h"
#include "updates/UpdateService.h"

#include <QSettings>

using island::IslandActivity;
using island::IslandPresentation;

namespace {

constexpr int kVocabularyLimit = 120;
// Meeting links whose calendar title names a call.
constexpr auto kZoomMeetingDomain = "zoom.us";
constexpr auto kMeetHost = "meet.google.com";

// Wraps a handler so that it does nothing once the model is gone.
template <typename... Args>
std::function<void(Args...)> weakly(AppModel* model, void (AppModel::*handler)(Args...))
{
    return [guard = QPointer<AppModel>(model), handler](Args... args) {
        if (guard) (guard.data()->*handler)(args...);
    };
}

}  // namespace

AppModel::AppModel(AppSettings& settings, Scheduler& scheduler, Platform platform, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , scheduler_(scheduler)
    , platform_(std::move(platform))
    , presentationAnimation_(Springs::settle(settings.animationSpeed()))
    , media_(std::make_unique<MediaRemoteService>(scheduler, weakly(this, &AppModel::handleMediaChange)))
    , calendar_(std::make_unique<CalendarService>(scheduler))
    , transcription_(std::make_unique<TranscriptionService>(scheduler))
    , cloudShare_(std::make_unique<CloudShareService>())
    , callMonitor_(std::make_unique<CallSessionMonitor>(scheduler))
    , inbox_(std::make_unique<NotificationInboxService>())
    , shelf_(std::make_unique<TrayStore>(scheduler))
    , focusTimer_(std::make_unique<FocusTimerService>(scheduler))
    , frontmostApp_(std::make_unique<FrontmostAppMonitor>(scheduler))
    , privacy_(std::make_unique<PrivacyUseMonitor>(scheduler))
    , downloads_(std::make_unique<DownloadsMonitor>(scheduler))
    , updates_(std::make_unique<UpdateService>(scheduler, *platform_.state))
    , weather_(std::make_unique<WeatherService>(scheduler))
    , screenCaptureMonitor_(std::make_unique<ScreenCaptureMonitor>(scheduler))
    , hotKeys_(std::make_unique<HotKeyService>(scheduler))
    , modifierChord_(std::make_unique<ModifierChordMonitor>(scheduler))
    , trackpadGestures_(std::make_unique<TrackpadGestureService>(scheduler))
    , capsLock_(std::make_unique<CapsLockMonitor>(scheduler))
    , focusMode_(std::make_unique<FocusModeMonitor>(scheduler))
    , mediaKeys_(std::make_unique<MediaKeyInterceptor>(scheduler))
    , claudeUsage_(std::make_unique<ClaudeUsageService>(scheduler))
    , agentPermissions_(std::make_unique<AgentPermissionService>(scheduler))
    , contactPhotos_(std::make_unique<ContactPhotoProvider>())
    , textInserter_(std::make_unique<TextInserter>())
{
    wireServices();
    subscribe();
    watchIslandDimensions();
}

AppModel::~AppModel() = default;

void AppModel::wireServices()
{
    // Every callback holds the model weakly; the services never outlive it, but their
    // queued work may.
    const QPointer<AppModel> self(this);
    mediaKeys_->onChange = weakly(this, &AppModel::handleMediaKeyChange);
    inbox_->onIncoming = weakly(this, &AppModel::handleIncomingNotification);
    shelf_->onCapture = weakly(this, &AppModel::flashTrayCapture);
    privacy_->onChange = weakly(this, &AppModel::refreshCompactAccessory);
    transcription_->contextualStrings = [self] {
        return self ? self->trayVocabulary(kVocabularyLimit) : QStringList();
    };
    hotKeys_->onTranscribeHotKey = weakly(this, &AppModel::toggleTranscription);
    hotKeys_->onTrayHotKey = weakly(this, &AppModel::openTrayFromHotKey);
    callMonitor_->onChange = [self] {
        if (!self) return;
        self->refreshCompactAccessory();
        if (!self->callMonitor_->active() && self->presentation_ == IslandPresentation::expanded(IslandActivity::meeting)) {
            self->closeExpanded();
        }
    };
    callMonitor_->calendarTitle = [self]() -> std::optional<QString> {
        if (!self || !self->settings_.calendarEnabled()) return std::nullopt;
        const auto meeting = self->calendar_->imminentMeeting(self->scheduler_.clock().wallNow());
        if (!meeting || !meeting->meetingURL) return std::nullopt;
        const QString host = meeting->meetingURL->host().toLower();
        if (!host.contains(kZoomMeetingDomain) && !host.contains(kMeetHost)) return std::nullopt;
        return meeting->title;
    };
    callMonitor_->micHot = [self] { return self && self->privacy_->microphoneOn(); };
    capsLock_->onChange = weakly(this, &AppModel::flashCapsLock);
    focusMode_->onChange = weakly(this, &AppModel::flashDND);
    downloads_->onCompleted = [self](const QUrl& file) {
        if (self && self->settings_.downloadsToTray() && self->settings_.shelfEnabled()) self->shelf_->addFiles({file});
    };
    screenCaptureMonitor_->onCapture = [self](const QUrl& file, TrayItemKind kind) {
        if (self && self->settings_.shelfEnabled()) self->shelf_->captureScreenCapture(file, kind);
    };
    focusTimer_->onCompletion = [self] {
        if (self) self->presentFocusTransient("Focus complete", "Take a short break", 1.0);
    };
    focusTimer_->onStart = [self](double duration) {
        if (!self) return;
        const auto minutes = static_cast<long long>(duration / 60);
        self->presentFocusTransient("Focus started", QString::number(minutes) + " minute session", 0.0);
    };
    cloudShare_->onPhaseChange = weakly(this, &AppModel::handleCloudSharePhaseChange);
    transcription_->onUpdate = [self](const TranscriptionSnapshot&) {
        if (self && self->settings_.transcriptionEnabled()) self->refreshCompactAccessory();
    };
    transcription_->onFinalizedText = [self](const QString& text) {
        if (self && self->settings_.dictationInsertEnabled()) self->textInserter_->insert(text);
    };
}

void AppModel::presentFocusTransient(const QString& title, const QString& subtitle, double value)
{
    presentTransient({IslandActivity::focus, title, subtitle, value, "timer", false, false,
                      settings_.activityDuration(), std::nullopt});
}

void AppModel::subscribe()
{
    AppSettings* s = &settings_;
    Scheduler& sch = scheduler_;
    const auto whileRunning = [this](auto&& reaction) {
        return [this, reaction](auto&&...) {
            if (isRunning_) reaction();
        };
    };
    const auto refresh = [this](auto&&...) { refreshCompactAccessory(); };
    const auto setting = [s](auto getter) { return [s, getter] { return (s->*getter)(); }; };

    // 1, 2: device monitors and the media-key tap, at once.
    observe(s, &AppSettings::connectivityEnabledChanged, setting(&AppSettings::connectivityEnabled), this, sch,
            Delivery::changesNow(), whileRunning([this] {
                if (settings_.connectivityEnabled()) {
                    if (platform_.canUseBluetooth) bluetooth().start();
                    hidDevices().start();
                } else {
                    bluetooth().stop();
                    hidDevices().stop();
                }
            }));
    observe(s, &AppSettings::replaceSystemHUDChanged, setting(&AppSettings::replaceSystemHUD), this, sch,
            Delivery::changesNow(), whileRunning([this] { mediaKeys_->setEnabled(settings_.replaceSystemHUD()); }));

    // 3-7: what the services publish changes the accessory.
    observe(media_.get(), &MediaRemoteService::stateChanged, [this] { return media_->state().isPlaying(); }, this, sch,
            Delivery::currentAndChangesLater(), refresh);
    observe(inbox_.get(), &NotificationInboxService::notificationsChanged,
            [this] { return inbox_->notifications().isEmpty(); }, this, sch, Delivery::currentAndChangesLater(), refresh);
    observe(focusTimer_.get(), &FocusTimerService::isRunningChanged, [this] { return focusTimer_->isRunning(); }, this,
            sch, Delivery::currentAndChangesLater(), refresh);
    observe(frontmostApp_.get(), &FrontmostAppMonitor::appChanged, [this] { return frontmostApp_->app(); }, this, sch,
            Delivery::currentAndChangesLater(), refresh);
    observe(frontmostApp_.get(), &FrontmostAppMonitor::runningAgentChanged,
            [this] { return frontmostApp_->runningAgent().has_value(); }, this, sch, Delivery::currentAndChangesLater(),
            refresh);

    // 8, 9: skins.
    observe(s, &AppSettings::skinsEnabledChanged, setting(&AppSettings::skinsEnabled), this, sch,
            Delivery::currentAndChangesLater(), [this](bool) {
                if (settings_.skinsEnabled() && isRunning_) frontmostApp_->start();
                refreshCompactAccessory();
            });
    const auto skinKindsChanged = [this](bool) {
        if (presentation_ == IslandPresentation::expanded(IslandActivity::skin) && !activeSkinApp() && !displayedAgent()) {
            closeExpanded();
        }
        refreshCompactAccessory();
    };
    observe(s, &AppSettings::browserSkinsEnabledChanged, setting(&AppSettings::browserSkinsEnabled), this, sch,
            Delivery::changesLater(), skinKindsChanged);
    observe(s, &AppSettings::agentSkinsEnabledChanged, setting(&AppSettings::agentSkinsEnabled), this, sch,
            Delivery::changesLater(), skinKindsChanged);

    // 10: plan usage.
    observe(s, &AppSettings::claudeUsageEnabledChanged, setting(&AppSettings::claudeUsageEnabled), this, sch,
            Delivery::changesLater(), whileRunning([this] {
                if (settings_.claudeUsageEnabled()) {
                    claudeUsage_->start();
                } else {
                    claudeUsage_->stop();
                }
            }));

    // 11, 14: the presentation.
    observe(this, &AppModel::presentationChanged, [this] { return isResting(); }, this, sch,
            Delivery::currentAndChangesLater(), refresh);
    observe(this, &AppModel::presentationChanged,
            [this] { return presentation_ == IslandPresentation::expanded(IslandActivity::skin); }, this, sch,
            Delivery::currentAndChangesLater(), [this](bool showingSkin) {
                frontmostApp_->richBrowserUpdatesEnabled = showingSkin;
                if (showingSkin) {
                    frontmostApp_->lastBrowserFetch = QDateTime();
                    frontmostApp_->refreshBrowserState();
                }
            });

    // 12, 13: onboarding progress. A new run of the wizard aborts a celebration; the window
    // opening greets, its closing takes the greeting away.
    observe(this, &AppModel::onboardingProgressChanged, [this] { return onboardingProgress_; }, this, sch,
            Delivery::currentAndChangesLater(), [this](std::optional<double> progress) {
                if (progress == 0.0 && isCelebratingOnboarding_) cancelOnboardingCelebration();
                refreshCompactAccessory();
            });
    observe(this, &AppModel::onboardingProgressChanged, [this] { return onboardingProgress_.has_value(); }, this, sch,
            Delivery::currentAndChangesLater(), [this](bool set) { onOnboardingProgressSet(set); });

    // 15-18.
    observe(s, &AppSettings::mediaEnabledChanged, setting(&AppSettings::mediaEnabled), this, sch,
            Delivery::currentAndChangesLater(), refresh);
    observe(s, &AppSettings::focusConfirmEnabledChanged, setting(&AppSettings::focusConfirmEnabled), this, sch,
            Delivery::changesLater(), whileRunning([this] {
                const bool on = settings_.focusConfirmEnabled();
                if (on) {
                    focusMode_->start();
                } else {
                    focusMode_->stop();
                }
                notificationObserver().setFocusSuppressionEnabled(on);
            }));
    observe(s, &AppSettings::capsLockEnabledChanged, setting(&AppSettings::capsLockEnabled), this, sch,
            Delivery::changesLater(), whileRunning([this] {
                if (settings_.capsLockEnabled()) {
                    capsLock_->start();
                } else {
                    capsLock_->stop();
                }
            }));
    observe(s, &AppSettings::trayNotchSwipeEnabledChanged, setting(&AppSettings::trayNotchSwipeEnabled), this, sch,
            Delivery::changesLater(), whileRunning([this] {
                if (settings_.trayNotchSwipeEnabled()) {
                    trackpadGestures_->start();
                } else {
                    trackpadGestures_->stop();
                }
            }));

    // 19, 20: the Drive client, every value at once.
    observe(s, &AppSettings::cloudShareClientIDChanged, setting(&AppSettings::cloudShareClientID), this, sch,
            Delivery::everyValueNow(), [this](const QString& id) { cloudShare_->clientID = id; });
    observe(s, &AppSettings::cloudShareClientSecretChanged, setting(&AppSettings::cloudShareClientSecret), this, sch,
            Delivery::everyValueNow(), [this](const QString& secret) { cloudShare_->clientSecret = secret; });

    // 21-25.
    observe(s, &AppSettings::downloadsEnabledChanged, setting(&AppSettings::downloadsEnabled), this, sch,
            Delivery::changesLater(), whileRunning([this] {
                if (settings_.downloadsEnabled()) {
                    downloads_->start();
                } else {
                    downloads_->stop();
                }
                refreshCompactAccessory();
            }));
    const auto lockScreenPair = [s] { return std::pair(s->lockScreenEnabled(), s->lockScreenWeatherEnabled()); };
    observe(s, &AppSettings::lockScreenEnabledChanged, lockScreenPair, this, sch, Delivery::changesLater(),
            whileRunning([this] { applyLockScreenSettings(); }));
    observe(s, &AppSettings::lockScreenWeatherEnabledChanged, lockScreenPair, this, sch, Delivery::changesLater(),
            whileRunning([this] { applyLockScreenSettings(); }));
    observe(s, &AppSettings::meetingControlsEnabledChanged, setting(&AppSettings::meetingControlsEnabled), this, sch,
            Delivery::changesLater(), whileRunning([this] {
                if (settings_.meetingControlsEnabled()) {
                    privacy_->start();
                    callMonitor_->start();
                } else {
                    callMonitor_->stop();
                    if (!settings_.privacyIndicatorsEnabled()) privacy_->stop();
                }
                refreshCompactAccessory();
            }));
    observe(s, &AppSettings::privacyIndicatorsEnabledChanged, setting(&AppSettings::privacyIndicatorsEnabled), this,
            sch, Delivery::changesLater(), whileRunning([this] {
                if (settings_.privacyIndicatorsEnabled()) {
                    privacy_->start();
                } else if (!settings_.meetingControlsEnabled()) {
                    privacy_->stop();
                }
                refreshCompactAccessory();
            }));
    observe(s, &AppSettings::transcriptionEnabledChanged, setting(&AppSettings::transcriptionEnabled), this, sch,
            Delivery::changesLater(), whileRunning([this] {
                if (!settings_.transcriptionEnabled()) transcription_->stop();
                refreshCompactAccessory();
            }));

    // The calendar leaves out the excluded calendars; 26 keeps it so.
    const auto applyExcludedCalendars = [this] {
        const QSet<QString> excluded = settings_.excludedCalendarIDs();
        if (excluded == calendar_->excludedCalendarIDs()) return;
        calendar_->setExcludedCalendarIDs(excluded);
        calendar_->refresh();
    };
    applyExcludedCalendars();
    observe(s, &AppSettings::excludedCalendarIDsChanged, setting(&AppSettings::excludedCalendarIDs), this, sch,
            Delivery::changesLater(), [this, applyExcludedCalendars](const QSet<QString>&) {
                applyExcludedCalendars();
                refreshCompactAccessory();
            });

    // 27-30.
    observe(transcription_.get(), &TranscriptionService::isListeningChanged, [this] { return transcription_->isListening(); },
            this, sch, Delivery::changesLater(), whileRunning(refresh));
    const auto screenCapturePair = [s] { return std::pair(s->screenCaptureTrayEnabled(), s->shelfEnabled()); };
    const auto applyScreenCapture = whileRunning([this] {
        if (settings_.screenCaptureTrayEnabled() && settings_.shelfEnabled()) {
            screenCaptureMonitor_->start();
        } else {
            screenCaptureMonitor_->stop();
        }
    });
    observe(s, &AppSettings::screenCaptureTrayEnabledChanged, screenCapturePair, this, sch, Delivery::changesLater(),
            applyScreenCapture);
    observe(s, &AppSettings::shelfEnabledChanged, screenCapturePair, this, sch, Delivery::changesLater(),
            applyScreenCapture);
    const auto clipboardPair = [s] { return std::pair(s->clipboardCaptureEnabled(), s->shelfEnabled()); };
    const auto applyClipboard = whileRunning([this] {
        if (settings_.clipboardCaptureEnabled() && settings_.shelfEnabled()) {
            shelf_->startMonitoring();
        } else {
            shelf_->stopMonitoring();
        }
    });
    observe(s, &AppSettings::clipboardCaptureEnabledChanged, clipboardPair, this, sch,
            Delivery::currentAndChangesLater(), applyClipboard);
    observe(s, &AppSettings::shelfEnabledChanged, clipboardPair, this, sch, Delivery::changesLater(), applyClipboard);
    observe(s, &AppSettings::notificationsEnabledChanged, setting(&AppSettings::notificationsEnabled), this, sch,
            Delivery::currentAndChangesLater(), [this](bool) {
                refreshCompactAccessory();
                if (!isRunning_) return;
                if (settings_.notificationsEnabled()) contactPhotos_->refreshAuthorization();
                reevaluateNotificationBackend();
            });

    // 31: the tray's items end a flash or a quick-reveal window whose item left.
    observe(shelf_.get(), &TrayStore::itemsChanged, [this] { return shelf_->items(); }, this, sch,
            {false, true, true}, [this](const QList<TrayItem>& items) {
                const auto holds = [&items](const QUuid& id) {
                    return std::any_of(items.begin(), items.end(), [&id](const TrayItem& item) { return item.id == id; });
                };
                if (captureWindowItemID_ && !holds(*captureWindowItemID_)) {
                    captureWindowUntil_.reset();
                    captureWindowItemID_.reset();
                }
                if (trayFlash_.value && !holds(trayFlash_.value->id)) {
                    trayFlash_.task.cancel();
                    trayFlash_.value.reset();
                    emit flashesChanged();
                    refreshCompactAccessory();
                }
            });

    // 32: a download starting or ending, not every progress step.
    observe(downloads_.get(), &DownloadsMonitor::activeChanged, [this] { return downloads_->active().has_value(); },
            this, sch, Delivery::currentAndChangesLater(), refresh);
}

void AppModel::applyLockScreenSettings()
{
    if (settings_.lockScreenEnabled() && settings_.lockScreenWeatherEnabled()) {
        weather_->start();
        return;
    }
    weather_->stop();
    if (!settings_.lockScreenEnabled() && isScreenLocked_) {
        isScreenLocked_ = false;
        emit isScreenLockedChanged(false);
        refreshCompactAccessory();
    }
}

SystemTelemetryService& AppModel::systemTelemetry()
{
    if (!systemTelemetry_) {
        systemTelemetry_ =
            std::make_unique<SystemTelemetryService>(scheduler_, weakly(this, &AppModel::handleSystemEvent));
    }
    return *systemTelemetry_;
}

MediaRemoteService& AppModel::media() { return *media_; }
CalendarService& AppModel::calendar() { return *calendar_; }
TranscriptionService& AppModel::transcription() { return *transcription_; }
CloudShareService& AppModel::cloudShare() { return *cloudShare_; }

BluetoothConnectionMonitor& AppModel::bluetooth()
{
    if (!bluetooth_) {
        bluetooth_ =
            std::make_unique<BluetoothConnectionMonitor>(scheduler_, weakly(this, &AppModel::handleDeviceConnection));
    }
    return *bluetooth_;
}

HIDDeviceMonitor& AppModel::hidDevices()
{
    if (!hidDevices_) {
        hidDevices_ = std::make_unique<HIDDeviceMonitor>(scheduler_, weakly(this, &AppModel::handleDeviceConnection));
    }
    return *hidDevices_;
}

AirDropService& AppModel::airDrop()
{
    if (!airDrop_) {
        airDrop_ = std::make_unique<AirDropService>();
        airDrop_->onUpdate = [self = QPointer<AppModel>(this)](const AirDropSnapshot& snapshot) {
            // The open AirDrop card shows the progress itself.
            if (!self || self->presentation_ == IslandPresentation::expanded(IslandActivity::airdrop)) return;
            self->showAirDropHUD(snapshot);
        };
    }
    return *airDrop_;
}

NotificationBannerObserver& AppModel::notificationObserver()
{
    if (!notificationObserver_) {
        notificationObserver_ = std::make_unique<NotificationBannerObserver>(scheduler_);
        notificationObserver_->onNotification = weakly(this, &AppModel::pushBanner);
    }
    return *notificationObserver_;
}

NotificationDBReader& AppModel::notificationDBReader()
{
    if (!notificationDBReader_) {
        notificationDBReader_ = std::make_unique<NotificationDBReader>(scheduler_);
        notificationDBReader_->onNotification = weakly(this, &AppModel::pushBanner);
    }
    return *notificationDBReader_;
}

QuickReplyEngine& AppModel::quickReply()
{
    if (!quickReply_) quickReply_ = std::make_unique<QuickReplyEngine>();
    return *quickReply_;
}

void AppModel::toggleTranscription()
{
    if (!settings_.transcriptionEnabled()) return;
    if (transcription_->isListening()) {
        transcription_->stop();
    } else {
        transcription_->requestAccessAndStart();
    }
}

QStringList AppModel::trayVocabulary(int limit) const
{
    if (!settings_.transcribeUseTrayVocabulary()) return {};
    return ::trayVocabulary(shelf_->items(), limit);
}

void AppModel::setOnboardingProgress(std::optional<double> progress)
{
    onboardingProgress_ = progress;
    emit onboardingProgressChanged();
}

void AppModel::setPendingSettingsPage(std::optional<QString> page)
{
    pendingSettingsPage_ = std::move(page);
    emit pendingSettingsPageChanged();
}

