#include "core/IncomingCallController.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

using island::IslandActivity;

namespace {

QString firstCharacter(const QString& word)
{
    // A character as the reader sees it: a letter with its accents, a whole emoji.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = finder.toNextBoundary();
    return word.left(end > 0 ? end : 1);
}

}  // namespace

QString IncomingCall::initials() const
{
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString result;
    for (qsizetype i = 0; i < std::min<qsizetype>(words.size(), 2); ++i) result += firstCharacter(words[i]);
    return result;
}

IncomingCallController::IncomingCallController(IslandStage& island, QObject* parent)
    : QObject(parent)
    , island_(island)
{
}

void IncomingCallController::show(const QString& name, const QString& source)
{
    call_ = IncomingCall{name, source};
    emit callChanged();
    if (!island_.lockAllows(IslandActivity::call)) return;
    island_.expandPinned(IslandActivity::call, true);
}

void IncomingCallController::clear()
{
    if (!call_) return;
    call_.reset();
    emit callChanged();
}
