#pragma once

#include <QLocale>
#include <QString>

// The locale's short time format down to the minute: some locales' short form carries seconds.
QString hourMinuteFormat(const QLocale& locale);
