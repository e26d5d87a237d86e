#include "calendar/CalendarService.h"
#include "calendar/CalendarFileStore.h"
#include "foundation/Scheduler.h"
#include "foundation/Publish.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace {

template <typename Predicate>
std::optional<CalendarEventItem> firstWhere(const QList<CalendarEventItem>& events, Predicate predicate)
{
    const auto found = std::find_if(events.begin(), events.end(), predicate);
    if (found == events.end()) return std::nullopt;
    return *found;
}

}  // namespace

CalendarService::CalendarService(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
}

void CalendarService::attachStore(CalendarFileStore* store)
{
    if (store_) {
        store_->onSnapshot = nullptr;
        store_->onFilesChanged = nullptr;
    }
    store_ = store;
    if (!store_) return;
    store_->onSnapshot = [this](const CalendarSnapshot& snapshot) { apply(snapshot); };
    store_->onFilesChanged = [this] { refresh(); };
}

void CalendarService::refresh()
{
    if (!store_) {
        setEvents(events_);
        return;
    }
    // The window runs from half an hour ago to two calendar days later, in local time.
    const QDateTime from = scheduler_.clock().wallNow().toLocalTime().addSecs(-qint64(kWindowLookBack));
    QDateTime to = from.addDays(kWindowDays);
    if (!to.isValid()) to = from;
    store_->refresh({from, to, excludedCalendarIDs_});
}

CalendarService::~CalendarService() { attachStore(nullptr); }

void CalendarService::requestAccess()
{
    if (!store_) return;
    accessRequested_ = true;
    refresh();
}

void CalendarService::apply(const CalendarSnapshot& snapshot)
{
    const bool askedForAccess = std::exchange(accessRequested_, false);
    setAuthorizationStatus(snapshot.anyReadable ? CalendarAuthorization::fullAccess
                                                : CalendarAuthorization::notDetermined);
    setAvailableCalendars(hasFullAccess() ? snapshot.calendars : QList<CalendarChoice>{});
    setEvents(hasFullAccess() ? snapshot.events : QList<CalendarEventItem>{});
    if (askedForAccess && !snapshot.anyReadable) {
        setErrorMessage(QCoreApplication::translate(
            "CalendarService", "No calendar was found. Add an iCalendar file or folder in the Calendar settings."));
        if (openCalendarSettings) openCalendarSettings();
    }
}

void CalendarService::setEvents(const QList<CalendarEventItem>& events)
{
    publish(this, events_, events, &CalendarService::eventsChanged);
}

void CalendarService::setAuthorizationStatus(CalendarAuthorization status)
{
    publish(this, authorization_, status, &CalendarService::authorizationStatusChanged);
}

void CalendarService::setErrorMessage(const std::optional<QString>& message)
{
    publish(this, errorMessage_, message, &CalendarService::errorMessageChanged);
}

void CalendarService::setAvailableCalendars(const QList<CalendarChoice>& calendars)
{
    publish(this, availableCalendars_, calendars, &CalendarService::availableCalendarsChanged);
}

std::optional<CalendarEventItem> CalendarService::imminentMeeting(const QDateTime& now) const
{
    return firstWhere(events_, [&](const CalendarEventItem& event) {
        return (event.meetingURL || event.hasAttendees) && event.endDate > now &&
               now.msecsTo(event.startDate) <= kImminentLead * 1000;
    });
}

std::optional<CalendarEventItem> CalendarService::nextUpcoming(const QDateTime& now) const
{
    return firstWhere(events_, [&](const CalendarEventItem& event) { return event.endDate > now; });
}
