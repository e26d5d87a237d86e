#include "calendar/CalendarEventItem.h"

#include <QCoreApplication>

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

QString untitledEventTitle() { return QCoreApplication::translate("CalendarService", "Untitled event"); }

QString otherCalendarsAccount() { return QCoreApplication::translate("CalendarService", "Other"); }

bool listsBefore(const CalendarChoice& a, const CalendarChoice& b)
{
    if (const int bySource = a.sourceTitle.compare(b.sourceTitle)) return bySource < 0;
    return a.title.compare(b.title) < 0;
}
