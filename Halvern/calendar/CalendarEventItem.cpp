#include "calendar/CalendarEventItem.h"

#include <algorithm>

bool CalendarEventItem::isJoinable(const QDateTime& now) const
{
    return meetingURL && now.msecsTo(startDate) <= 120'000 && endDate > now;
}

QString CalendarEventItem::countdownToStart(const QDateTime& now) const
{
    const qint64 seconds = std::max<qint64>(0, now.msecsTo(startDate) / 1000);
    return QString::asprintf("%lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
}
