// Start-up, the one-second tick and shutdown.

#include "core/AppModel.h"

#include "foundation/AppSettings.h"
#include "foundation/Observe.h"
#include "platform/SessionEvents.h"

#include "calendar/CalendarService.h"
#include "updates/CheckInService.h"
#include "updates/UpdateService.h"

namespace {
constexpr double kTickInterval = 1.0;
constexpr int kBackendCheckTicks = 15;
constexpr int kCalendarRefreshTicks = 60;
}  // namespace

void AppModel::start()
{
    if (isRunning_) return;
    isRunning_ = true;
    emit isRunningChanged(true);

    services_.start();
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
            connect(session, &SessionEvents::woke, this, [this] { greetings_.greetAfterWake(); }),
        };
        session->startObserving();
    }

    tickTimer_ = scheduler_.every(kTickInterval, [this] { tick(); });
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
    if (++backendCheckCounter_ >= kBackendCheckTicks) {
        backendCheckCounter_ = 0;
        services_.reevaluateNotificationBackend();
    }
    refreshCompactAccessory();
    if (++calendarRefreshCounter_ >= kCalendarRefreshTicks) {
        calendarRefreshCounter_ = 0;
        services_.calendar().refresh();
    }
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
    // A run this short still reports its launch, before the clean exit is recorded.
    checkIn();
}
