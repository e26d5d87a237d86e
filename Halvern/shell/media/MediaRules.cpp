#include "shell/media/MediaRules.h"

#include "shell/kit/ClockText.h"
#include "shell/kit/IslandText.h"

#include <QRegularExpression>

namespace {

// The locale's short time without its AM/PM marker and the blanks or dots around it.
QString withoutMeridiem(QString format)
{
    static const QRegularExpression marker(
        QStringLiteral("[\\s\\x{202F}\\x{00A0}.]*(AP|ap|A|a)[\\s\\x{202F}\\x{00A0}.]*"));
    return format.replace(marker, QString()).trimmed();
}

}  // namespace

// ---- What the home board writes -----------------------------------------------------------------

QString homeGreeting(const QDateTime& moment)
{
    const int hour = moment.toLocalTime().time().hour();
    if (hour >= 5 && hour <= 11) return islandText("good morning");
    if (hour >= 12 && hour <= 16) return islandText("good afternoon");
    if (hour >= 17 && hour <= 21) return islandText("good evening");
    return islandText("good night");
}

QString homeClockText(const QDateTime& moment, const QLocale& locale)
{
    const QString format = hourMinuteFormat(locale);
    const QString bare = withoutMeridiem(format);
    QTime time = moment.toLocalTime().time();
    // Without its marker "h" would read as the 24-hour clock; a 12-hour locale keeps its hours.
    if (bare != format && time.hour() != 12) time = QTime(time.hour() % 12 == 0 ? 12 : time.hour() % 12, time.minute());
    return locale.toString(time, bare);
}

QString homeMeridiem(const QDateTime& moment)
{
    return moment.toLocalTime().time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
}

QString homeDateText(const QDateTime& moment, const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The year goes, with a quoted word just before it ("d 'de' MMMM 'de' yyyy") and the
    // punctuation that joined it; the full month becomes the abbreviated one.
    static const QRegularExpression year(QStringLiteral("[\\s,]*('[^']*'\\s*)?y+[\\s.,]*('[^']*')?"));
    static const QRegularExpression fullMonth(QStringLiteral("M{3,4}"));
    format.replace(year, QStringLiteral(" "));
    format.replace(fullMonth, QStringLiteral("MMM"));
    format = format.trimmed();
    while (format.endsWith(QLatin1Char(','))) format.chop(1);
    return locale.toString(moment.toLocalTime().date(), format.trimmed());
}
