#pragma once

#include <QString>

// "7 tabs".
QString tabCountText(int count);
// The bookmark button's tool tip: "Bookmarked", or "Add to <browser> bookmarks".
QString bookmarkButtonHelp(bool bookmarked, const QString& appName);
