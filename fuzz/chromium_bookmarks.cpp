// A Chromium-family bookmark file: any bytes. The bar holds at most 50 entries, each an http
// or https address, whatever the nesting.
#include "FuzzInput.h"

#include "skins/BrowserBookmarks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QList<Bookmark> items = BrowserBookmarks::readChromium(fuzz::bytes(data, size));
    LUMEVA_FUZZ_CHECK(items.size() <= BrowserBookmarks::kMostEntries);
    for (const Bookmark& item : items) {
        LUMEVA_FUZZ_CHECK(BrowserBookmarks::isWebAddress(item.url));
        LUMEVA_FUZZ_CHECK(!item.id.isNull() && !item.title.isNull());
    }
    return 0;
}
