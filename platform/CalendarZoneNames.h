#pragma once

#include <QByteArray>
#include <QStringList>

// The time zones an iCalendar text's properties name ("DTSTART;TZID=Europe/Berlin:…"), each
// once, in the order first named, and at most `most` of them: the zones a calendar server is to
// be asked for before its events' times can be read.
QStringList calendarZoneNames(const QByteArray& text, qsizetype most);
