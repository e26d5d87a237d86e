// A notification body's markup turned into plain text. It never grows, text without "<" or "&"
// passes unchanged, and UTF-8 input gives no broken surrogate.
#include "FuzzInput.h"

#include "platform/NotifyPayload.h"

namespace {

bool hasBrokenSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())) return true;
        if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate())) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString markup = fuzz::text(data, size);
    const QString plain = NotifyPayload::plainText(markup);
    LUMEVA_FUZZ_CHECK(plain.size() <= markup.size());
    if (!markup.contains(u'<') && !markup.contains(u'&')) LUMEVA_FUZZ_CHECK(plain == markup);
    LUMEVA_FUZZ_CHECK(!hasBrokenSurrogate(plain));
    const QString bounded = NotifyPayload::bounded(plain, qsizetype(size % 64));
    LUMEVA_FUZZ_CHECK(bounded.size() <= qsizetype(size % 64) && !hasBrokenSurrogate(bounded));
    return 0;
}
