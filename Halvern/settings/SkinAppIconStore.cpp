#include "settings/SkinAppIconStore.h"

#include "notifications/AppIconProvider.h"

#include <QHash>

namespace {

struct Store {
    SkinAppIconStore::Lookup lookup = [](const QString& bundleID) { return AppIconProvider::icon(bundleID, {}); };
    QHash<QString, QImage> cache;
};

Store& store()
{
    static Store instance;
    return instance;
}

}  // namespace

namespace SkinAppIconStore {

std::optional<QImage> icon(const SkinCatalog::SkinListing& app)
{
    Store& s = store();
    if (const auto cached = s.cache.constFind(app.bundleID); cached != s.cache.constEnd()) return *cached;
    for (const QString& id : QStringList{app.bundleID} + app.aliases) {
        if (std::optional<QImage> found = s.lookup(id)) {
            s.cache.insert(app.bundleID, *found);
            return found;
        }
    }
    return std::nullopt;
}

bool isFor(const QString& key, const SkinCatalog::SkinListing& app)
{
    for (const QString& id : QStringList{app.bundleID} + app.aliases) {
        if (AppIconProvider::isFor(key, id, {})) return true;
    }
    return false;
}

void setLookup(Lookup lookup)
{
    store().lookup = std::move(lookup);
    store().cache.clear();
}

}  // namespace SkinAppIconStore
