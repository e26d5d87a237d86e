#pragma once

#include "notifications/IslandNotification.h"
#include "shell/kit/TextLines.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace NotificationListRules {

// The notification a reply goes to: the one last clicked while the inbox still holds it, else
// the newest; none when the inbox is empty.
std::optional<IslandNotification> replyTarget(const QList<IslandNotification>& inbox,
                                              const std::optional<QUuid>& selected);
// "Reply to " and the target's sender and "…"; "Reply…" without a target.
QString replyPlaceholder(const std::optional<IslandNotification>& target);
// The tinted mark shows on the reply target only when there is a choice of messages.
bool showsSelectionMark(bool isTarget, qsizetype count);

// `text` broken into at most `maxLines` lines of `width` at word boundaries (anywhere when a word
// is longer than a line); what does not fit ends the last line in an ellipsis. The peek wraps
// its message the same way, so the helper lives in the kit.
using TextLines::wrappedLines;

// Where a row draws its parts, from the row's top left corner, for a row `width` wide.
struct RowLayout {
    QRectF avatar;
    QRectF sender;  // the sender's line, elided to leave room for the age
    QRectF age;
    QList<QRectF> messageLines;
    QString senderText;  // as elided
    QStringList messageText;
    double height = 0;
};
RowLayout rowLayout(const IslandNotification& notification, const QString& age, double width);

QFont senderFont();
QFont ageFont();
QFont messageFont();

// The list's opacity at `fraction` of its height from the top: opaque down to 0.78, then
// fading linearly to nothing at the bottom edge.
double listFadeOpacity(double fraction);

// Seconds until the shortest age among `ages` (in seconds) reads differently; none without ages.
std::optional<double> secondsUntilAgeTextChanges(const QList<double>& ages);

}  // namespace NotificationListRules
