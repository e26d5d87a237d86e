#include "settings/SkinAppIconStore.h"

#include "notifications/AppIconProvider.h"

#include <QHash>

namespace {

struct Store {
    SkinAppIconStore::Lookup lookup = [](const QString& bundleID) { return AppIconProvider::icon(bundleID, {}); };
    QHash<QString, std::optional<QImage>> cache;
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
    std::optional<QImage> found;
    for (const QString& id : QStringList{app.bundleID} + app.aliases) {
        if ((found = s.lookup(id))) break;
    }
    s.cache.insert(app.bundleID, found);
    return found;
}

void setLookup(Lookup lookup)
{
    store().lookup = std::move(lookup);
    store().cache.clear();
}

}  // namespace SkinAppIconStore
