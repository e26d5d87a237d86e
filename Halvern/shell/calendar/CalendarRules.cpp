#include "shell/calendar/CalendarRules.h"

#include "shell/kit/IslandText.h"

#include <QLocale>

int minutesUntilStart(const CalendarEventItem& event, const QDateTime& now)
{
    const qint64 ms = now.msecsTo(event.startDate);
    return ms <= 0 ? 0 : int((ms + 59'999) / 60'000);
}

QString meetingLeadText(const CalendarEventItem& event, const QDateTime& now)
{
    if (event.startDate <= now && event.endDate > now) return islandText("Now");
    return islandText("in %1m").arg(QLocale().toString(minutesUntilStart(event, now)));
}
