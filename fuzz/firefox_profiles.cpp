// Firefox's profile lists: any bytes, profiles.ini before the first NUL and installs.ini after
// it. At most 16 profiles, each a path that is absolute or stays inside the Firefox folder.
#include "FuzzInput.h"

#include "skins/BrowserBookmarks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QByteArray profiles = split < 0 ? input : input.left(split);
    const QByteArray installs = split < 0 ? QByteArray() : input.mid(split + 1);
    const QStringList paths = BrowserBookmarks::firefoxProfiles(profiles, installs);
    LUMEVA_FUZZ_CHECK(paths.size() <= 16);
    for (const QString& path : paths) {
        LUMEVA_FUZZ_CHECK(!path.isEmpty() && path.size() <= 1024);
        LUMEVA_FUZZ_CHECK(path.startsWith(u'/') || !path.split(u'/').contains(QStringLiteral("..")));
        LUMEVA_FUZZ_CHECK(paths.count(path) == 1);
    }
    return 0;
}
