#include "media/CityDirectory.h"

#include "foundation/AppResources.h"

#include <QFile>

namespace {

// Blanks and tabs, not line breaks.
bool isTrimmedSpace(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QString trimmedQuery(const QString& query)
{
    qsizetype begin = 0;
    qsizetype end = query.size();
    while (begin < end && isTrimmedSpace(query.at(begin))) ++begin;
    while (end > begin && isTrimmedSpace(query.at(end - 1))) --end;
    return query.mid(begin, end - begin);
}

}  // namespace

CityDirectory::CityDirectory(QString path)
    : path_(std::move(path))
{
}

QString CityDirectory::resourcePath()
{
    const auto url = AppResources::url(QStringLiteral("cities"), QStringLiteral("txt"));
    return url ? url->toLocalFile() : QString();
}

QList<CityDirectory::City> CityDirectory::parse(const QByteArray& text)
{
    QList<City> cities;
    for (const QByteArray& raw : text.split('\n')) {
        QString line = QString::fromUtf8(raw);
        qsizetype start = 0;
        while (start < line.size() && line.at(start) == QLatin1Char('|')) ++start;
        line = line.mid(start);
        if (line.isEmpty()) continue;
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (bar < 0)
            cities.append({line, {}});
        else
            cities.append({line.left(bar), line.mid(bar + 1)});
    }
    return cities;
}

QString CityDirectory::fold(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        folded.append(c);
    }
    return folded.toCaseFolded();
}

QList<CityDirectory::City> CityDirectory::search(const QString& query, int limit)
{
    const QString trimmed = trimmedQuery(query);
    if (trimmed.toUcs4().size() < 2 || limit <= 0) return {};
    const QString needle = fold(trimmed);

    QList<City> prefixHits;
    QList<City> innerHits;
    for (const City& city : load()) {
        const qsizetype at = fold(city.name).indexOf(needle);
        if (at < 0) continue;
        if (at == 0) {
            prefixHits.append(city);
            if (prefixHits.size() == limit) break;
        } else if (innerHits.size() < limit) {
            innerHits.append(city);
        }
    }
    prefixHits.append(innerHits);
    return prefixHits.first(std::min<qsizetype>(limit, prefixHits.size()));
}

const QList<CityDirectory::City>& CityDirectory::load()
{
    if (!entries_) {
        QFile file(path_);
        // A city list is a few kilobytes; a file far beyond that is not one.
        constexpr qint64 cap = 4 * 1024 * 1024;
        entries_ = (!path_.isEmpty() && file.open(QIODevice::ReadOnly) && file.size() <= cap) ? parse(file.read(cap))
                                                                                              : QList<City>{};
    }
    return *entries_;
}
