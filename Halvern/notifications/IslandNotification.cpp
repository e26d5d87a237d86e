#include "notifications/IslandNotification.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <cmath>

QString relativeAgeText(double ageSeconds)
{
    if (ageSeconds < 60) return QStringLiteral("now");
    if (ageSeconds < 3600) return QStringLiteral("%1m").arg(static_cast<qint64>(std::trunc(ageSeconds / 60)));
    return QStringLiteral("%1h").arg(static_cast<qint64>(std::trunc(ageSeconds / 3600)));
}

QString IslandNotification::relativeTime(double now) const { return relativeAgeText(now - receivedAtContinuous); }

namespace {

// The first user-perceived character, so an emoji or an accented letter stays whole.
QString firstCharacter(const QString& word)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = graphemes.toNextBoundary();
    return word.left(end > 0 ? end : word.size());
}

}  // namespace

QString IslandNotification::initials() const
{
    const QStringList words = sender.split(u' ', Qt::SkipEmptyParts);
    QString result;
    for (const QString& word : words.mid(0, 2)) result.append(firstCharacter(word));
    return result.toUpper();
}
