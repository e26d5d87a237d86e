// A browser's desktop entry, read from the system's applications folder or the user's: any
// bytes. The flagged entry must carry the flag on every Exec line and differ from the entry
// only by inserted flags.
#include "FuzzInput.h"

#include "platform/BrowserControlEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray entry = fuzz::bytes(data, size);
    const std::optional<QByteArray> flagged = BrowserControlEntries::withFlag(entry);
    if (!flagged) return 0;
    LUMEVA_FUZZ_CHECK(BrowserControlEntries::hasFlag(*flagged));
    QByteArray without = *flagged;
    without.replace(QByteArray(" ") + BrowserControlEntries::kFlag, QByteArray());
    QByteArray original = entry;
    original.replace(QByteArray(" ") + BrowserControlEntries::kFlag, QByteArray());
    LUMEVA_FUZZ_CHECK(without == original);
    LUMEVA_FUZZ_CHECK(BrowserControlEntries::withFlag(*flagged) == flagged);
    return 0;
}
