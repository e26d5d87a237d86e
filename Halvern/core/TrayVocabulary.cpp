#include "core/TrayVocabulary.h"

#include <QRegularExpression>
#include <QSet>

namespace {

constexpr int kItemsRead = 80;
constexpr qsizetype kLongestText = 4000;  // texts this long or longer are skipped

QString trimmedToAlphanumerics(const QString& word)
{
    qsizetype first = 0, last = word.size();
    while (first < last && !word.at(first).isLetterOrNumber()) ++first;
    while (last > first && !word.at(last - 1).isLetterOrNumber()) --last;
    return word.mid(first, last - first);
}

bool qualifies(const QString& word)
{
    if (word.size() < 3 || word.size() > 30 || !word.front().isUpper()) return false;
    bool allUpper = true;
    for (const QChar c : word) {
        if (!c.isLetterOrNumber()) return false;
        if (!(c.isLetter() && c.isUpper())) allUpper = false;
    }
    return !allUpper;
}

}  // namespace

QStringList trayVocabulary(const QList<TrayItem>& items, int limit)
{
    QStringList words;
    QSet<QString> taken;
    if (limit <= 0) return words;
    const qsizetype count = std::min<qsizetype>(items.size(), kItemsRead);
    for (qsizetype i = 0; i < count; ++i) {
        const auto& text = items.at(i).text;
        if (!text || text->size() >= kLongestText) continue;
        bool sentenceStart = true;
        static const QRegularExpression separators(QStringLiteral("[ \\n\\t]+"));
        for (const QString& raw : text->split(separators, Qt::SkipEmptyParts)) {
            const bool opensSentence = sentenceStart;
            sentenceStart = raw.endsWith('.') || raw.endsWith('!') || raw.endsWith('?');
            if (opensSentence) continue;
            const QString word = trimmedToAlphanumerics(raw);
            if (!qualifies(word)) continue;
            const QString key = word.toLower();
            if (taken.contains(key)) continue;
            taken.insert(key);
            words.append(word);
            if (words.size() >= limit) return words;
        }
    }
    return words;
}
