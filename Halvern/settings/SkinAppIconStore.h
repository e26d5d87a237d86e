#pragma once

#include "skins/SkinCatalog.h"

#include <QImage>

#include <functional>
#include <optional>

// The icons of the apps the Apps page lists, looked up once per process under the app's
// identifier and then each alias; a miss is kept too, so an app installed later shows as not
// installed until the next start. Main thread.
namespace SkinAppIconStore {

using Lookup = std::function<std::optional<QImage>(const QString& bundleID)>;

std::optional<QImage> icon(const SkinCatalog::SkinListing& app);
// Replaces the lookup (the installed apps' icons by default) and empties the cache; for tests.
void setLookup(Lookup lookup);

}  // namespace SkinAppIconStore
