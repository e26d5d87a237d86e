#include "settings/SettingsSearch.h"

namespace SettingsSearch {
namespace {

bool isHorizontalSpace(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

}  // namespace

QString trimHorizontalSpace(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text[begin])) ++begin;
    while (end > begin && isHorizontalSpace(text[end - 1])) --end;
    return text.mid(begin, end - begin).toString();
}

std::vector<SettingsPage> matchingPages(QStringView query)
{
    const QString needle = trimHorizontalSpace(query).toLower();
    std::vector<SettingsPage> pages;
    if (needle.isEmpty()) return pages;
    for (const SettingsPage page : allSettingsPages()) {
        const QString haystack = (title(page) + QLatin1Char(' ') + searchKeywords(page)).toLower();
        if (haystack.contains(needle, Qt::CaseSensitive)) pages.push_back(page);
    }
    return pages;
}

}  // namespace SettingsSearch
