// Safari's bookmark tree as a parser hands it over: here JSON read into nested maps, lists and
// strings of any shape. The bar holds at most 50 leaves, each an http or https address whose
// id is its URL.
#include "FuzzInput.h"

#include "skins/unported/SafariBookmarks.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QVariant tree = QJsonDocument::fromJson(fuzz::bytes(data, size)).toVariant();
    const QList<Bookmark> items = SafariBookmarks::readBar(tree);
    LUMEVA_FUZZ_CHECK(items.size() <= BrowserBookmarks::kMostEntries);
    for (const Bookmark& item : items) {
        LUMEVA_FUZZ_CHECK(BrowserBookmarks::isWebAddress(item.url));
        LUMEVA_FUZZ_CHECK(item.id == item.url);
    }
    return 0;
}
