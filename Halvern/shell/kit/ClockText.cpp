#include "shell/kit/ClockText.h"

#include <QRegularExpression>

QString hourMinuteFormat(const QLocale& locale)
{
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds).trimmed();
}
