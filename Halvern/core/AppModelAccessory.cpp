// What the resting island shows beside the notch, and the widths that follow from it.

#include "core/AppModel.h"
#include "core/FlankLedger.h"

#include "foundation/AppSettings.h"

#include "calendar/CalendarService.h"
#include "calendar/CallSessionMonitor.h"
#include "dictation/TranscriptionService.h"
#include "media/FocusTimerService.h"
#include "media/MediaRemoteService.h"
#include "notifications/NotificationInboxService.h"
#include "sensing/DownloadsMonitor.h"
#include "sensing/PrivacyUseMonitor.h"
#include "skins/FrontmostAppMonitor.h"
#include "skins/SkinCatalog.h"
#include "tray/CloudShareService.h"

#include <cmath>

using island::IslandActivity;

void AppModel::refreshCompactAccessory()
{
    const bool callActive = services_.callMonitor().active().has_value();
    if (!callActive) callChipDemoted_ = false;

    const auto choose = [&]() -> CompactAccessory {
        if (isScreenLocked_) return CompactAccessory::locked;
        if (greetings_.onboardingProgress()) return CompactAccessory::none;
        if (settings_.meetingControlsEnabled() && callActive) {
            if (callChipDemoted_) {
                if (auto ambient = ambientAccessory()) return *ambient;
            }
            return CompactAccessory::call;
        }
        if (settings_.transcriptionEnabled() && services_.transcription().isListening())
            return CompactAccessory::transcribe;
        if (settings_.calendarEnabled() && services_.calendar().imminentMeeting(scheduler_.clock().wallNow()))
            return CompactAccessory::calendarEvent;
        if (settings_.notificationsEnabled() && !services_.inbox().notifications().isEmpty())
            return CompactAccessory::notifications;
        if (auto flash = flashes_.accessory()) return *flash;
        if (settings_.privacyIndicatorsEnabled() &&
            (services_.privacy().cameraOn() || services_.privacy().microphoneOn()))
            return CompactAccessory::privacy;
        if (services_.cloudShare().phase().isUploading()) return CompactAccessory::upload;
        if (settings_.downloadsEnabled() && services_.downloads().active()) return CompactAccessory::download;
        return ambientAccessory().value_or(CompactAccessory::none);
    };

    const CompactAccessory chosen = choose();
    if (chosen != compactAccessory_) {
        compactAccessory_ = chosen;
        emit compactAccessoryChanged(chosen);
    }
    flashes_.noteShown(isResting() ? chosen : CompactAccessory::none);
}

std::optional<CompactAccessory> AppModel::ambientAccessory() const
{
    const bool timerRunning = settings_.focusEnabled() && services_.focusTimer().isRunning();
    if (activeSkinApp()) return timerRunning ? CompactAccessory::timer : CompactAccessory::skin;
    if (timerRunning) return CompactAccessory::timer;
    const bool agentWorking = agents_.backgroundStatus().has_value();
    if (agentWorking && isMediaPlaying()) {
        return settings_.ambientPreference() == AmbientPreference::media ? CompactAccessory::media
                                                                         : CompactAccessory::agent;
    }
    if (agentWorking) return CompactAccessory::agent;
    if (isMediaPlaying()) return CompactAccessory::media;
    return std::nullopt;
}

bool AppModel::canSwapCallChipForAmbient() const
{
    return settings_.meetingControlsEnabled() && services_.callMonitor().active().has_value() && isResting() &&
           ambientAccessory().has_value();
}

std::optional<FrontmostApp> AppModel::activeSkinApp() const
{
    if (!settings_.skinsEnabled()) return std::nullopt;
    const auto app = services_.frontmostApp().app();
    if (!app) return std::nullopt;
    const SkinKind kind = SkinCatalog::definition(app->bundleID, app->name).kind;
    if (kind != SkinKind::browser && kind != SkinKind::agent) return std::nullopt;
    if (settings_.suppressedSkinBundleIDs().contains(app->bundleID) || services_.frontmostApp().isFullscreen())
        return std::nullopt;
    if (kind == SkinKind::browser && !settings_.browserSkinsEnabled()) return std::nullopt;
    if (kind == SkinKind::agent && !settings_.agentSkinsEnabled()) return std::nullopt;
    return app;
}

void AppModel::reportFlankWidths(const FlankKey& key, double left, double right)
{
    if (FlankLedger::keep(measuredFlanks_, key, left, right, usesNotchAttachedShape_)) emit measuredFlanksChanged();
}

std::optional<FlankPair> AppModel::islandFlanks() const
{
    std::optional<FlankKey> key;
    if (presentation_.isPeek() && island::usesNotchHUD(*presentation_.activity())) {
        key = FlankKey::hud(*presentation_.activity());
    } else if (isResting() && compactAccessory_ != CompactAccessory::none) {
        key = FlankKey::accessory(compactAccessory_);
    }
    if (!key) return std::nullopt;
    const auto found = measuredFlanks_.find(*key);
    if (found == measuredFlanks_.end()) return std::nullopt;
    return found->second;
}
