#include "core/AppModel.h"

#include "core/AppSettings.h"

#include "calendar/CalendarService.h"
#include "calendar/CallSessionMonitor.h"
#include "dictation/TranscriptionService.h"
#include "media/FocusTimerService.h"
#include "media/MediaRemoteService.h"
#include "media/WeatherService.h"
#include "notifications/NotificationInboxService.h"
#include "sensing/BluetoothConnectionMonitor.h"
#include "sensing/DownloadsMonitor.h"
#include "sensing/HIDDeviceMonitor.h"
#include "sensing/PrivacyUseMonitor.h"
#include "sensing/SystemTelemetryService.h"
#include "skins/FrontmostAppMonitor.h"
#include "tray/AirDropService.h"
#include "tray/CloudShareService.h"
#include "tray/TrayStore.h"
#include "updates/UpdateService.h"

#include <QSettings>

namespace {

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
    , platform_(platform)
    , presentationAnimation_{settings.animationSpeed() * 0.96, 0.74}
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
    , updates_(std::make_unique<UpdateService>(scheduler, *platform.state))
    , weather_(std::make_unique<WeatherService>(scheduler))
{
}

AppModel::~AppModel() = default;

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
    if (!airDrop_) airDrop_ = std::make_unique<AirDropService>();
    return *airDrop_;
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

void AppModel::start()
{
    if (isRunning_) return;
    isRunning_ = true;
    emit isRunningChanged(true);
}

void AppModel::stop()
{
    if (!isRunning_) return;
    isRunning_ = false;
    emit isRunningChanged(false);
}

void AppModel::toggleTranscription()
{
    if (transcription_->isListening()) {
        transcription_->stop();
    } else if (settings_.transcriptionEnabled()) {
        transcription_->requestAccessAndStart();
    }
}

void AppModel::greetOnLaunch() { greet(); }

void AppModel::greet()
{
    // The greeting peek arrives with the onboarding work; nothing to show yet.
}
