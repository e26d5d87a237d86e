#pragma once

#include "settings/SettingsPage.h"

#include <QString>
#include <QStringView>

#include <vector>

// The sidebar's search.
namespace SettingsSearch {

// `text` without the horizontal white space at either end: tabs and every Unicode space
// separator, but not line breaks.
QString trimHorizontalSpace(QStringView text);

// The pages whose title, one blank and keywords, lower-cased, contain the trimmed and
// lower-cased query, in sidebar order; none for a query that is empty once trimmed.
std::vector<SettingsPage> matchingPages(QStringView query);

}  // namespace SettingsSearch
