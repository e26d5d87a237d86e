// Start-up, the timers that keep the island current, and shutdown.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"
#include "foundation/Observe.h"
#include "platform/SessionEvents.h"

#include "calendar/CallSessionMonitor.h"
#include "calendar/CalendarService.h"
#include "dictation/TranscriptionService.h"
#include "notifications/NotificationInboxService.h"
#include "sensing/DownloadsMonitor.h"
#include "sensing/PrivacyUseMonitor.h"
#include "tray/CloudShareService.h"
#include "updates/CheckInService.h"
#include "updates/UpdateService.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr double kTickInterval = 1.0;
constexpr double kBackendCheckInterval = 15.0;
}  // namespace

void AppModel::start()
{
    if (isRunning_) return;
    isRunning_ = true;
    emit isRunningChanged(true);

    services_.start();
    // The services have just read the app in front: the accessory follows it before anything
    // reads it.
    refreshCompactAccessory();
    observe(
        &services_.updates(), &UpdateService::availableChanged, [this] { return services_.updates().available(); },
        this, scheduler_, {false, true, true},
        [this](const std::optional<UpdateService::Info>& offer) {
            if (offer && services_.updates().shouldShowChip()) flashUpdate(offer->version);
            refreshCompactAccessory();
        });
    if (SessionEvents* session = platform_.services.session) {
        session->refreshAccent();
        session->refreshMotion();
        sessionObservers_ = {
            connect(session, &SessionEvents::accentColorChanged, this,
                    [this](const std::optional<QColor>& accent) {
                        emit accentColorChanged(accent);
                        refreshCompactAccessory();
                    }),
            connect(session, &SessionEvents::reduceMotionChanged, this,
                    [this](bool reduce) {
                        if (reduce == reduceMotion_) return;
                        reduceMotion_ = reduce;
                        emit reduceMotionChanged(reduce);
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
                    [this] {
                        greetings_.greetAfterWake();
                        // The window's deadline waited on a clock that stood still while asleep.
                        services_.calendar().refresh();
                    }),
        };
        session->startObserving();
    }

    // A resting island wakes for nothing it does not show: the inbox's expiry is the one rule
    // that runs each second, and only while the inbox holds something; the accessory follows its
    // sources as they change and the next meeting's edges as deadlines; the calendar's window
    // moves at its own boundaries; the notification source is chosen again only where it can change.
    checkInTask_ = scheduler_.after(kTickInterval, [this] { checkIn(); });
    services_.calendar().setFollowsClock(true);
    if (services_.notificationSourceCanChange()) {
        backendTimer_ = scheduler_.every(kBackendCheckInterval, [this] { services_.reevaluateNotificationBackend(); });
    }
    const auto soon = [this] { refreshAccessorySoon(); };
    timerSources_ = {
        connect(&services_.inbox(), &NotificationInboxService::notificationsChanged, this, [this] { followInbox(); }),
        connect(&services_.calendar(), &CalendarService::eventsChanged, this,
                [this] {
                    refreshAccessorySoon();
                    armMeetingEdge();
                }),
        connect(&services_.callMonitor(), &CallSessionMonitor::activeChanged, this, soon),
        connect(&services_.transcription(), &TranscriptionService::isListeningChanged, this, soon),
        connect(&services_.privacy(), &PrivacyUseMonitor::cameraOnChanged, this, soon),
        connect(&services_.privacy(), &PrivacyUseMonitor::microphoneOnChanged, this, soon),
        connect(&services_.cloudShare(), &CloudShareService::phaseChanged, this, soon),
        connect(&services_.downloads(), &DownloadsMonitor::activeChanged, this, soon),
        connect(&settings_, &AppSettings::calendarEnabledChanged, this, soon),
        connect(&settings_, &AppSettings::notificationsEnabledChanged, this, soon),
        connect(&settings_, &AppSettings::meetingControlsEnabledChanged, this, soon),
        connect(&settings_, &AppSettings::transcriptionEnabledChanged, this, soon),
        connect(&settings_, &AppSettings::privacyIndicatorsEnabledChanged, this, soon),
        connect(&settings_, &AppSettings::downloadsEnabledChanged, this, soon),
    };
    followInbox();
    armMeetingEdge();
    // An island opened before the app in front was known opens on what it shows now.
    if (const auto opened = std::exchange(openedBeforeRunning_, std::nullopt);
        opened && isPinnedOpen_ && presentation_ == island::IslandPresentation::expanded(*opened)) {
        if (const auto activity = activityBehind(compactAccessory_)) setSelectedActivity(*activity);
        open();
    }
}

void AppModel::refreshAccessorySoon()
{
    if (!accessoryRefresh_.isActive()) accessoryRefresh_ = scheduler_.after(0, [this] { refreshCompactAccessory(); });
}

// Notifications expire by the second: the tick runs while the inbox holds any.
void AppModel::followInbox()
{
    if (!isRunning_ || services_.inbox().notifications().isEmpty()) {
        tickTimer_.cancel();
    } else if (!tickTimer_.isActive()) {
        tickTimer_ = scheduler_.every(kTickInterval, [this] { tick(); });
    }
}

// The accessory changes by the clock alone where a meeting comes within its lead or ends.
void AppModel::armMeetingEdge()
{
    meetingEdge_.cancel();
    if (!isRunning_) return;
    const QDateTime now = scheduler_.clock().wallNow();
    std::optional<qint64> next;
    for (const CalendarEventItem& event : services_.calendar().events()) {
        if (!event.meetingURL && !event.hasAttendees) continue;
        for (const QDateTime& edge :
             {event.startDate.addMSecs(qint64(-CalendarService::kImminentLead * 1000)), event.endDate}) {
            const qint64 ms = now.msecsTo(edge);
            if (ms >= 0 && (!next || ms < *next)) next = ms;
        }
    }
    if (!next) return;
    // A moment past the edge, so that the rule reads the new side of it.
    meetingEdge_ = scheduler_.after(double(*next) / 1000 + 0.001, [this] {
        refreshCompactAccessory();
        armMeetingEdge();
    });
}

// The check-in marks the run as not yet ended cleanly, which rewrites the settings file and
// syncs it to disk: tens of milliseconds that must not stand between the launch and the
// island's first paint. It comes with the first tick instead (or an earlier stop), once per
// process; a crash within that first second goes unnoticed.
void AppModel::checkIn()
{
    if (hasCheckedIn_) return;
    hasCheckedIn_ = true;
    CheckInService(*platform_.services.state, {&services_.updates().network(), settings_.webServiceBaseURL()})
        .appLaunched();
}

void AppModel::tick()
{
    checkIn();
    expireSeenNotifications();
    refreshCompactAccessory();
}

void AppModel::stop()
{
    if (!isRunning_) return;
    isRunning_ = false;
    emit isRunningChanged(false);

    demo_->cancel();
    services_.stop();
    for (const auto& observer : sessionObservers_) disconnect(observer);
    sessionObservers_.clear();
    if (platform_.services.session) platform_.services.session->stopObserving();
    greetings_.cancelPendingGreetings();
    tickTimer_.cancel();
    checkInTask_.cancel();
    services_.calendar().setFollowsClock(false);
    backendTimer_.cancel();
    meetingEdge_.cancel();
    accessoryRefresh_.cancel();
    for (const auto& source : timerSources_) disconnect(source);
    timerSources_.clear();
    // A run this short still reports its launch, before the clean exit is recorded.
    checkIn();
}
