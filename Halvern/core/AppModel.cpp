// The model's services: the callbacks they report through, and the subscriptions through which
// the island follows what they and the settings publish (AppServices owns the services and
// decides when each runs).

#include "core/AppModel.h"

#include "foundation/AppSettings.h"
#include "foundation/Observe.h"
#include "core/TrayVocabulary.h"

#include "calendar/CalendarService.h"
#include "calendar/CallSessionMonitor.h"
#include "dictation/TextInserter.h"
#include "dictation/TranscriptionService.h"
#include "foundation/SettingsStore.h"
#include "media/FocusTimerService.h"
#include "media/MediaRemoteService.h"
#include "media/WeatherService.h"
#include "notifications/ContactPhotoProvider.h"
#include "notifications/NotificationBannerObserver.h"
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
#include "sensing/PermissionsService.h"
#include "sensing/PrivacyUseMonitor.h"
#include "sensing/SystemTelemetryService.h"
#include "sensing/TrackpadGestureService.h"
#include "skins/FrontmostAppMonitor.h"
#include "tray/AirDropService.h"
#include "tray/CloudShareService.h"
#include "tray/ScreenCaptureMonitor.h"
#include "tray/TrayStore.h"
#include "updates/UpdateService.h"

using island::IslandActivity;
using island::IslandPresentation;

namespace {

constexpr int kVocabularyLimit = 120;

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
    , flashes_(settings, scheduler)
    , incomingCalls_(*this)
    , drops_(scheduler, *this)
    , greetings_(settings, scheduler, *this)
    , services_(settings, scheduler, platform_.services)
    , agents_(settings, scheduler, services_, *this)
{
    drops_.setChecksOnWorker(platform_.checksDropsOnWorker);
    demo_ = std::make_unique<DemoDirector>(scheduler_, demoStage());
    wireFlashes();
    wireGreetings();
    wireDrops();
    wireServices();
    subscribe();
    watchIslandDimensions();
}

AppModel::~AppModel() = default;

void AppModel::wireServices()
{
    // Every connection has the model as its context and every question holds it weakly: the
    // services never outlive it, but their queued work may.
    const QPointer<AppModel> self(this);
    connect(&services_, &AppServices::systemEvent, this, &AppModel::handleSystemEvent);
    connect(&services_.media(), &MediaRemoteService::changed, this, &AppModel::handleMediaChange);
    connect(&services_, &AppServices::deviceConnection, this, &AppModel::handleDeviceConnection);
    connect(&services_, &AppServices::bannerCaptured, this, &AppModel::pushBanner);
    connect(&services_, &AppServices::airDropChanged, this, [this](const AirDropSnapshot& snapshot) {
        // The open AirDrop card shows the progress itself.
        if (presentation_ != IslandPresentation::expanded(IslandActivity::airdrop)) showAirDropHUD(snapshot);
    });
    connect(&services_.mediaKeys(), &MediaKeyInterceptor::levelChanged, this, &AppModel::handleMediaKeyChange);
    connect(&services_.inbox(), &NotificationInboxService::incoming, this, &AppModel::handleIncomingNotification);
    connect(&services_.contactPhotos(), &ContactPhotoProvider::photoFound, this, &AppModel::showContactPhoto);
    connect(&services_.shelf(), &TrayStore::captured, this, &AppModel::flashTrayCapture);
    connect(&services_.privacy(), &PrivacyUseMonitor::readingChanged, this, &AppModel::refreshCompactAccessory);
    services_.transcription().contextualStrings = [self] {
        return self ? self->trayVocabulary(kVocabularyLimit) : QStringList();
    };
    connect(&services_.calendar(), &CalendarService::settingsWanted, this, [this] {
        if (openSettings) openSettings(QStringLiteral("calendar"));
    });
    connect(&services_.hotKeys(), &HotKeyService::transcribeHotKeyPressed, this, &AppModel::toggleTranscription);
    connect(&services_.hotKeys(), &HotKeyService::trayHotKeyPressed, this, &AppModel::openTrayFromHotKey);
    connect(&services_.callMonitor(), &CallSessionMonitor::sessionChanged, this, [this] {
        refreshCompactAccessory();
        if (!services_.callMonitor().active() && presentation_ == IslandPresentation::expanded(IslandActivity::meeting))
            closeExpanded();
    });
    connect(&services_.capsLock(), &CapsLockMonitor::switched, this, &AppModel::flashCapsLock);
    connect(&services_.focusMode(), &FocusModeMonitor::switched, this, &AppModel::flashDND);
    connect(&services_.focusTimer(), &FocusTimerService::completed, this,
            [this] { presentFocusTransient("Focus complete", "Take a short break", 1.0); });
    connect(&services_.focusTimer(), &FocusTimerService::started, this, [this](double duration) {
        const auto minutes = static_cast<long long>(duration / 60);
        presentFocusTransient("Focus started", QString::number(minutes) + " minute session", 0.0);
    });
    connect(&services_.cloudShare(), &CloudShareService::phaseChanged, this, &AppModel::handleCloudSharePhaseChange);
    connect(&services_.transcription(), &TranscriptionService::updated, this, [this] {
        if (settings_.transcriptionEnabled()) refreshCompactAccessory();
    });
    connect(&services_.modifierChord(), &ModifierChordMonitor::chordCompleted, this, &AppModel::openTrayFromHotKey);
    connect(&services_.trackpadGestures(), &TrackpadGestureService::swipedDown, this, &AppModel::openTrayFromHotKey);
    services_.trackpadGestures().isEligible = [self] { return self && self->isPointerOverNotch(); };
    connect(&services_, &AppServices::runChanged, this, &AppModel::refreshCompactAccessory);
}

void AppModel::presentFocusTransient(const QString& title, const QString& subtitle, double value)
{
    presentTransient({.kind = IslandActivity::focus,
                      .title = title,
                      .subtitle = subtitle,
                      .value = value,
                      .symbol = QStringLiteral("timer"),
                      .duration = settings_.activityDuration()});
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

    // The services' run conditions live with the services; here the island follows what they publish.
    // Music playing, messages waiting, a focus timer running, the app in front and a coding agent
    // at work each change the accessory.
    observe(
        &services_.media(), &MediaRemoteService::stateChanged, [this] { return services_.media().state().isPlaying(); },
        this, sch, Delivery::currentAndChangesLater(), refresh);
    observe(
        &services_.inbox(), &NotificationInboxService::notificationsChanged,
        [this] { return services_.inbox().notifications().isEmpty(); }, this, sch, Delivery::currentAndChangesLater(),
        refresh);
    observe(
        &services_.focusTimer(), &FocusTimerService::isRunningChanged,
        [this] { return services_.focusTimer().isRunning(); }, this, sch, Delivery::currentAndChangesLater(), refresh);
    observe(
        &services_.frontmostApp(), &FrontmostAppMonitor::appChanged, [this] { return services_.frontmostApp().app(); },
        this, sch, Delivery::currentAndChangesLater(), refresh);
    observe(
        &services_.frontmostApp(), &FrontmostAppMonitor::runningAgentChanged,
        [this] { return services_.frontmostApp().runningAgent().has_value(); }, this, sch,
        Delivery::currentAndChangesLater(), refresh);

    // Skins on or off change the accessory; turning off the browsers' or the agents' skins closes
    // an open skin that has nothing left to show.
    observe(s, &AppSettings::skinsEnabledChanged, setting(&AppSettings::skinsEnabled), this, sch,
            Delivery::currentAndChangesLater(), refresh);
    const auto skinKindsChanged = [this](bool) {
        if (presentation_ == IslandPresentation::expanded(IslandActivity::skin) && !activeSkinApp() &&
            !agents_.panelAgent()) {
            closeExpanded();
        }
        refreshCompactAccessory();
    };
    observe(s, &AppSettings::browserSkinsEnabledChanged, setting(&AppSettings::browserSkinsEnabled), this, sch,
            Delivery::changesLater(), skinKindsChanged);
    observe(s, &AppSettings::agentSkinsEnabledChanged, setting(&AppSettings::agentSkinsEnabled), this, sch,
            Delivery::changesLater(), skinKindsChanged);

    // Coming to rest picks the accessory afresh; the browser's tabs are read only while its skin is
    // open, and once as it opens.
    observe(
        this, &AppModel::presentationChanged, [this] { return isResting(); }, this, sch,
        Delivery::currentAndChangesLater(), refresh);
    observe(
        this, &AppModel::presentationChanged,
        [this] { return presentation_ == IslandPresentation::expanded(IslandActivity::skin); }, this, sch,
        Delivery::currentAndChangesLater(),
        [this](bool showingSkin) {
            services_.frontmostApp().richBrowserUpdatesEnabled = showingSkin;
            if (showingSkin) {
                services_.frontmostApp().lastBrowserFetch.reset();
                services_.frontmostApp().refreshBrowserState();
            }
        });

    // The welcome window's progress: a new run of the wizard aborts a celebration; the window
    // opening greets, its closing takes the greeting away.
    observe(
        &greetings_, &GreetingController::onboardingProgressChanged, [this] { return greetings_.onboardingProgress(); },
        this, sch, Delivery::currentAndChangesLater(),
        [this](std::optional<double> progress) {
            if (progress == 0.0) greetings_.onboardingRestarted();
            refreshCompactAccessory();
        });
    observe(
        &greetings_, &GreetingController::onboardingProgressChanged,
        [this] { return greetings_.onboardingProgress().has_value(); }, this, sch, Delivery::currentAndChangesLater(),
        [this](bool shown) { greetings_.onboardingWindowShown(shown); });

    // Now Playing's setting: the player keeps running either way; only the accessory follows it.
    observe(s, &AppSettings::mediaEnabledChanged, setting(&AppSettings::mediaEnabled), this, sch,
            Delivery::currentAndChangesLater(), refresh);

    // Without the lock-screen accessory the island no longer shows the lock.
    const auto lockScreenPair = [s] { return std::pair(s->lockScreenEnabled(), s->lockScreenWeatherEnabled()); };
    observe(s, &AppSettings::lockScreenEnabledChanged, lockScreenPair, this, sch, Delivery::changesLater(),
            whileRunning([this] { applyLockScreenSettings(); }));
    observe(s, &AppSettings::lockScreenWeatherEnabledChanged, lockScreenPair, this, sch, Delivery::changesLater(),
            whileRunning([this] { applyLockScreenSettings(); }));
    // A calendar left out takes its meetings off the accessory.
    observe(s, &AppSettings::excludedCalendarIDsChanged, setting(&AppSettings::excludedCalendarIDs), this, sch,
            Delivery::changesLater(), refresh);

    // Dictation starting or stopping, and messages turned on or off, change the accessory.
    observe(
        &services_.transcription(), &TranscriptionService::isListeningChanged,
        [this] { return services_.transcription().isListening(); }, this, sch, Delivery::changesLater(),
        whileRunning(refresh));
    observe(s, &AppSettings::notificationsEnabledChanged, setting(&AppSettings::notificationsEnabled), this, sch,
            Delivery::currentAndChangesLater(), refresh);

    // The tray's items end a flash or a quick-reveal window whose item left.
    observe(
        &services_.shelf(), &TrayStore::itemsChanged, [this] { return services_.shelf().items(); }, this, sch,
        {false, true, true}, [this](const QList<TrayItem>& items) { flashes_.keepOnlyTrayItems(items); });

    // A download starting or ending, not every progress step.
    observe(
        &services_.downloads(), &DownloadsMonitor::activeChanged,
        [this] { return services_.downloads().active().has_value(); }, this, sch, Delivery::currentAndChangesLater(),
        refresh);

    // A permission request that came while the island was open on something else shows once it closes.
    observe(
        this, &AppModel::presentationChanged, [this] { return presentation_.isExpanded(); }, this, sch,
        Delivery::changesLater(),
        [this](bool expanded) {
            if (!expanded) agents_.islandClosed();
        });
}

void AppModel::applyLockScreenSettings()
{
    if (!settings_.lockScreenEnabled() && isScreenLocked_) {
        isScreenLocked_ = false;
        emit isScreenLockedChanged(false);
        refreshCompactAccessory();
    }
}

void AppModel::toggleTranscription()
{
    if (!settings_.transcriptionEnabled()) return;
    if (services_.transcription().isListening()) {
        services_.transcription().stop();
    } else {
        services_.transcription().requestAccessAndStart();
    }
}

QStringList AppModel::trayVocabulary(int limit) const
{
    if (!settings_.transcribeUseTrayVocabulary()) return {};
    return ::trayVocabulary(services_.shelf().items(), limit);
}

std::unique_ptr<PermissionsService> AppModel::makePermissionsService(SettingsPlacement placement)
{
    return std::make_unique<PermissionsService>(
        scheduler_, PermissionsService::Desktop{
                        &services_.desktopPermissions(), &services_.calendar(), [this, placement](const QString& page) {
                            const auto& open =
                                placement == SettingsPlacement::behind ? openSettingsBehind : openSettings;
                            if (open) open(page);
                        }});
}

void AppModel::setPendingSettingsPage(std::optional<QString> page)
{
    pendingSettingsPage_ = std::move(page);
    emit pendingSettingsPageChanged();
}
