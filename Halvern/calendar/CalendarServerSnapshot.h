#pragma once

#include "calendar/CalendarFileStore.h"
#include "platform/CalendarServer.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

// What the desktop's calendar server holds for the window [from, to), in the form the calendar
// files give: every calendar, and the timed events of those not excluded that overlap the
// window, in start order (at most CalendarFileStore::kMaxEvents).
CalendarSnapshot serverSnapshot(const QList<ServerCalendar>& calendars, const QDateTime& from, const QDateTime& to,
                                const QSet<QString>& excludedCalendarIDs);

// The calendar files and the server together: a calendar the server serves replaces the file
// of the same id (the server's local calendars are files too), calendars in the settings'
// order, events in start order and at most CalendarFileStore::kMaxEvents.
CalendarSnapshot mergedSnapshot(const CalendarSnapshot& files, const CalendarSnapshot& server);
