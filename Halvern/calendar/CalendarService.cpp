#include "calendar/CalendarService.h"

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

CalendarService::CalendarService(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {}

void CalendarService::setEvents(const QList<CalendarEventItem>& events)
{
    events_ = events;
    emit eventsChanged(events_);
}

void CalendarService::setAuthorizationStatus(CalendarAuthorization status)
{
    authorization_ = status;
    emit authorizationStatusChanged(authorization_);
}

void CalendarService::setErrorMessage(const std::optional<QString>& message)
{
    errorMessage_ = message;
    emit errorMessageChanged(errorMessage_);
}

void CalendarService::setAvailableCalendars(const QList<CalendarChoice>& calendars)
{
    availableCalendars_ = calendars;
    emit availableCalendarsChanged(availableCalendars_);
}

std::optional<CalendarEventItem> CalendarService::imminentMeeting(const QDateTime& now) const
{
    return firstWhere(events_, [&](const CalendarEventItem& event) {
        return (event.meetingURL || event.hasAttendees) && event.endDate > now
            && now.msecsTo(event.startDate) <= kImminentLead * 1000;
    });
}

std::optional<CalendarEventItem> CalendarService::nextUpcoming(const QDateTime& now) const
{
    return firstWhere(events_, [&](const CalendarEventItem& event) { return event.endDate > now; });
}
