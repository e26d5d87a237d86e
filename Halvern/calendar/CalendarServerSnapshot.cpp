#include "calendar/CalendarServerSnapshot.h"
#include "calendar/MeetingLink.h"

#include <algorithm>

namespace {

CalendarChoice choiceOf(const ServerCalendar& calendar)
{
    CalendarChoice choice{calendar.id, calendar.title, calendar.account, kDefaultCalendarColor};
    if (choice.title.isEmpty()) choice.title = calendar.id;
    if (choice.sourceTitle.isEmpty()) choice.sourceTitle = otherCalendarsAccount();
    if (calendar.color.isValid()) {
        const QColor color = calendar.color.toRgb();
        choice.colorComponents = {color.redF(), color.greenF(), color.blueF(), 1.0};
    }
    return choice;
}

CalendarEventItem itemOf(const ServerCalendarEvent& event, const CalendarChoice& calendar)
{
    CalendarEventItem item;
    item.id = event.id;
    item.title = event.summary.isEmpty() ? untitledEventTitle() : event.summary;
    item.startDate = event.start;
    item.endDate = std::max(event.start, event.end);
    item.calendarName = calendar.title;
    item.colorComponents = calendar.colorComponents;
    item.meetingURL = meetingLinkOf(event.url, event.location, event.description);
    item.hasAttendees = event.hasAttendees;
    item.calendarID = calendar.id;
    return item;
}

void finish(CalendarSnapshot& snapshot)
{
    std::stable_sort(snapshot.calendars.begin(), snapshot.calendars.end(), listsBefore);
    std::stable_sort(snapshot.events.begin(), snapshot.events.end(),
                     [](const CalendarEventItem& a, const CalendarEventItem& b) { return a.startDate < b.startDate; });
    if (snapshot.events.size() > CalendarFileStore::kMaxEvents) snapshot.events.resize(CalendarFileStore::kMaxEvents);
}

}  // namespace

CalendarSnapshot serverSnapshot(const QList<ServerCalendar>& calendars, const QDateTime& from, const QDateTime& to,
                                const QSet<QString>& excludedCalendarIDs)
{
    CalendarSnapshot snapshot;
    snapshot.anyReadable = !calendars.isEmpty();
    // Only the soonest events are made items: a long series' notes are looked through for a
    // link a few times, not once for each of its occurrences.
    SoonestEvents<std::pair<const ServerCalendarEvent*, qsizetype>> soonest(CalendarFileStore::kMaxEvents);
    for (const ServerCalendar& calendar : calendars) {
        snapshot.calendars.append(choiceOf(calendar));
        if (excludedCalendarIDs.contains(snapshot.calendars.back().id)) continue;
        for (const ServerCalendarEvent& event : calendar.events) {
            if (!event.start.isValid() || event.start >= to || std::max(event.start, event.end) <= from) continue;
            soonest.offer(event.start, {&event, snapshot.calendars.size() - 1});
        }
    }
    for (const auto& [event, calendar] : soonest.events())
        snapshot.events.append(itemOf(*event, snapshot.calendars[calendar]));
    finish(snapshot);
    return snapshot;
}

CalendarSnapshot mergedSnapshot(const CalendarSnapshot& files, const CalendarSnapshot& server)
{
    QSet<QString> served;
    for (const CalendarChoice& calendar : server.calendars) served.insert(calendar.id);
    CalendarSnapshot merged = server;
    merged.anyReadable = files.anyReadable || server.anyReadable;
    for (const CalendarChoice& calendar : files.calendars)
        if (!served.contains(calendar.id)) merged.calendars.append(calendar);
    for (const CalendarEventItem& event : files.events)
        if (!served.contains(event.calendarID)) merged.events.append(event);
    finish(merged);
    return merged;
}
