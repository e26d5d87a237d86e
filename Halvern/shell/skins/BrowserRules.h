#pragma once

#include <QString>

// "7 tabs", "1 tab"; nothing for no tabs read (a window always holds one: the count is unknown).
QString tabCountText(int count);
// The bookmark button's tool tip: "Bookmarked", or "Add to <browser> bookmarks".
QString bookmarkButtonHelp(bool bookmarked, const QString& appName);
