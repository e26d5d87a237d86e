// The tray's index file as anything may have left it: decoded strictly, and what decodes
// encodes and decodes again to the same items.
#include "FuzzInput.h"

#include "tray/TrayIndex.h"

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TrayIndex::Decoded decoded = TrayIndex::decode(fuzz::bytes(data, size));
    LUMEVA_FUZZ_CHECK(decoded.items.has_value() == decoded.error.isEmpty());
    if (!decoded.items) return 0;
    for (const TrayItem& item : *decoded.items) {
        LUMEVA_FUZZ_CHECK(item.byteSize >= 0);
        LUMEVA_FUZZ_CHECK(item.capturedAt.isValid());
        LUMEVA_FUZZ_CHECK(!item.filePath || !item.filePath->isEmpty());
        LUMEVA_FUZZ_CHECK(!item.contentHash || item.contentHash->size() == 64);
    }
    const TrayIndex::Decoded again = TrayIndex::decode(TrayIndex::encode(*decoded.items));
    LUMEVA_FUZZ_CHECK(again.items && again.items->size() == decoded.items->size());
    for (qsizetype i = 0; i < again.items->size(); ++i) {
        const TrayItem& a = (*decoded.items)[i];
        const TrayItem& b = (*again.items)[i];
        LUMEVA_FUZZ_CHECK(a.id == b.id && a.kind == b.kind && a.text == b.text && a.filePath == b.filePath);
        LUMEVA_FUZZ_CHECK(a.byteSize == b.byteSize && a.pinned == b.pinned && a.ocrText == b.ocrText);
        LUMEVA_FUZZ_CHECK(a.capturedAt == b.capturedAt && a.contentHash == b.contentHash);
    }
    return 0;
}
