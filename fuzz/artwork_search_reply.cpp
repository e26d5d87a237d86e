// The music catalogue's search reply: a JSON object whose first result names a small cover,
// read into the address of the large one; and the search address built from any texts.
#include "FuzzInput.h"

#include "media/ArtworkLookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body = fuzz::bytes(data, size);
    if (const auto cover = ArtworkLookup::coverFromSearchReply(body)) {
        LUMEVA_FUZZ_CHECK(cover->isValid() && !cover->host().isEmpty());
        LUMEVA_FUZZ_CHECK(cover->scheme() == QLatin1String("https") || cover->scheme() == QLatin1String("http"));
    }
    // The input as search texts: whatever they hold, the request stays on the catalogue's host.
    const QStringList texts = fuzz::lines(data, size);
    const QUrl base(QStringLiteral("https://catalogue.example/api"));
    if (const auto url = ArtworkLookup::searchURL(base, texts.value(0), texts.value(1), texts.value(2))) {
        LUMEVA_FUZZ_CHECK(url->host() == base.host() && url->scheme() == base.scheme());
        LUMEVA_FUZZ_CHECK(url->path() == QLatin1String("/api/search"));
    }
    return 0;
}
