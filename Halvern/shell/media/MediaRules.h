#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// ---- What the home board writes -----------------------------------------------------------------

// "good morning" from 5 to 11, "good afternoon" to 16, "good evening" to 21, else "good night",
// by the local hour of `moment`.
QString homeGreeting(const QDateTime& moment);
// The local hour and minute as `locale` writes them, without its AM/PM marker: "2:05" in
// en_US, "14:05" in de_DE.
QString homeClockText(const QDateTime& moment, const QLocale& locale);
// "AM" before noon, else "PM", in every locale: the board always says which half of the day.
QString homeMeridiem(const QDateTime& moment);
// The full weekday, the abbreviated month and the day, in the locale's order: "Monday, Jan 5"
// in en_US, "Montag, 5. Jan." in de_DE.
QString homeDateText(const QDateTime& moment, const QLocale& locale);
