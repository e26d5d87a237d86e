#include "shell/calendar/CalendarRules.h"

#include "calendar/CalendarService.h"
#include "shell/kit/ClockText.h"
#include "shell/kit/IslandText.h"
#include "shell/kit/IslandTheme.h"

#include <QLocale>

#include <algorithm>

namespace {

// A list of this many events or more scrolls inside the card.
constexpr int kScrollingFrom = 5;

QString shortTime(const QDateTime& moment)
{
    const QLocale locale;
    return locale.toString(moment.toLocalTime().time(), hourMinuteFormat(locale));
}

}  // namespace

bool isInProgress(const CalendarEventItem& event, const QDateTime& now)
{
    return event.startDate <= now && event.endDate > now;
}

int minutesUntilStart(const CalendarEventItem& event, const QDateTime& now)
{
    const qint64 ms = now.msecsTo(event.startDate);
    return ms <= 0 ? 0 : int((ms + 59'999) / 60'000);
}

QString meetingLeadText(const CalendarEventItem& event, const QDateTime& now)
{
    if (isInProgress(event, now)) return islandText("Now");
    return islandText("in %1m").arg(QLocale().toString(minutesUntilStart(event, now)));
}

// ---- What the calendar card writes --------------------------------------------------------------

QString calendarStatusLine(const CalendarEventItem& event, const QDateTime& now)
{
    if (isInProgress(event, now)) return islandText("Now · ends %1").arg(shortTime(event.endDate));
    const int minutes = minutesUntilStart(event, now);
    if (minutes < 1) return islandText("Starting now");
    return islandText("in %1 min · %2").arg(QString::number(minutes), shortTime(event.startDate));
}

QString calendarTimeLine(const CalendarEventItem& event, const QDateTime& now)
{
    if (isInProgress(event, now)) return islandText("Now · ends %1").arg(shortTime(event.endDate));
    const QString range = islandText("%1 – %2").arg(shortTime(event.startDate), shortTime(event.endDate));
    const QDate day = event.startDate.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today) return range;
    if (day == today.addDays(1)) return islandText("Tomorrow · %1").arg(range);
    return QStringLiteral("%1 · %2").arg(QLocale().dayName(day.dayOfWeek(), QLocale::LongFormat), range);
}

CalendarBoardPlan calendarBoardPlan(const CalendarService& service, const QDateTime& now)
{
    CalendarBoardPlan plan;
    if (!service.hasFullAccess()) return plan;
    plan.hero = service.imminentMeeting(now);
    for (const CalendarEventItem& event : service.events()) {
        if (!plan.hero || event.id != plan.hero->id) plan.rows.append(event);
    }
    plan.kind = !plan.hero && plan.rows.isEmpty() ? CalendarBoardPlan::Kind::noEvents : CalendarBoardPlan::Kind::board;
    plan.scrolls = plan.rows.size() >= kScrollingFrom;
    return plan;
}

// ---- What the home board's next event says ------------------------------------------------------

QString upNextTimeLine(const CalendarEventItem& event, const QDateTime& now)
{
    if (isInProgress(event, now)) return islandText("Now · until %1").arg(shortTime(event.endDate));
    const int minutes = minutesUntilStart(event, now);
    const QString start = shortTime(event.startDate);
    if (minutes <= 59) return islandText("in %1 min · %2").arg(QString::number(minutes), start);
    const QDate day = event.startDate.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today) return start;
    if (day == today.addDays(1)) return islandText("Tomorrow %1").arg(start);
    return QStringLiteral("%1 %2").arg(QLocale().toString(day, QStringLiteral("ddd")), start);
}

QColor upNextDotColor(const CalendarEventItem& event)
{
    const ColorComponents& c = event.colorComponents;
    if (std::all_of(c.begin(), c.end(), [](double v) { return v == 0; })) return IslandTheme::white(0.6);
    return QColor::fromRgbF(float(std::clamp(c[0], 0.0, 1.0)), float(std::clamp(c[1], 0.0, 1.0)),
                            float(std::clamp(c[2], 0.0, 1.0)));
}
