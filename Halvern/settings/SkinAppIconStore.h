#pragma once

#include "skins/SkinCatalog.h"

#include <QImage>

#include <functional>
#include <optional>

// The icons of the apps the Apps page lists, under the app's identifier and then each alias. A
// found icon is kept; a miss is asked again (the icon provider remembers what it could not find,
// and reads icons elsewhere: one may arrive later). Main thread.
namespace SkinAppIconStore {

using Lookup = std::function<std::optional<QImage>(const QString& bundleID)>;

std::optional<QImage> icon(const SkinCatalog::SkinListing& app);
// Whether the icon provider's arrived(key) may bring `app` its icon.
bool isFor(const QString& key, const SkinCatalog::SkinListing& app);
// Replaces the lookup (the installed apps' icons by default) and empties the cache; for tests.
void setLookup(Lookup lookup);

}  // namespace SkinAppIconStore
