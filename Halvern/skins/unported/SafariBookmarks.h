#pragma once

#include "skins/BrowserBookmarks.h"

#include <QList>
#include <QVariant>

// Safari's bookmarks, which live in a property list of the other desktop system's: this desktop
// keeps no such file, so the skin never reads one. The walk takes the parsed tree.
namespace SafariBookmarks {

// The bar of Safari's parsed bookmark tree: its leaves with web addresses, at most 50; each
// entry's id is its URL.
QList<Bookmark> readBar(const QVariant& tree);

}  // namespace SafariBookmarks
