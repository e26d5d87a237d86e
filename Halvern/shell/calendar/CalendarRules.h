#pragma once

#include "calendar/CalendarEventItem.h"

#include <QDateTime>
#include <QString>

// Whole minutes until the event starts, rounded up; 0 once its start has passed.
int minutesUntilStart(const CalendarEventItem& event, const QDateTime& now);
// "Now" while the event runs, else "in 5m".
QString meetingLeadText(const CalendarEventItem& event, const QDateTime& now);
