#include "calendar/CalendarService.h"
#include "foundation/Publish.h"

#include <algorithm>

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
