#pragma once

#include "calendar/CalendarEventItem.h"
#include "sensing/PermissionsService.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Whether the calendar at `index` names its account: the first row does, and each row whose
// account differs from the row above (the list comes sorted by account).
bool showsSourceLabel(const QList<CalendarChoice>& calendars, qsizetype index);

// The excluded calendars after the switch of `id` is set: shown removes it, hidden adds it.
// Other identifiers, also of calendars that no longer exist, stay.
QSet<QString> excludedCalendarsWith(QSet<QString> excluded, const QString& id, bool shown);

// The dot of a calendar: its colour, or none (the secondary colour) for a calendar without one.
std::optional<QColor> calendarDotColor(const ColorComponents& components);

// The "Permission" row for calendar access as the permissions service reads it, so this page and
// the Permissions page and the welcome window always agree.
struct CalendarAccessRow {
    enum class Tone { denied, granted, undecided };
    Tone tone;
    QString symbol;
    QString title;
    QString buttonTitle;
    // Whether the button re-reads the calendars rather than asks for access.
    bool refreshes;
};
CalendarAccessRow calendarAccessRow(PermissionsService::Status status);

// The calendar files and folders the user added. Adding keeps one entry per place (compared
// after cleaning the path) and ignores a relative or empty one; removing drops every copy.
QStringList calendarSourcesWith(QStringList paths, const QString& added);
QStringList calendarSourcesWithout(QStringList paths, const QString& removed);
// How a source is listed: the path with the home folder shortened to "~".
QString calendarSourceLabel(const QString& path, const QString& home);
