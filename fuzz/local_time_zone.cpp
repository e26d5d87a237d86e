// The local time zone's name comes from the desktop's files: the target of the localtime link
// and the first line of the timezone file. Whatever they hold, a name taken from them is short
// and made of the zone database's characters in parts joined by "/", so that it can never lead
// out of the zone folder; reading it again gives the same name.
#include "FuzzInput.h"

#include "foundation/LocalTimeZone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const QByteArray name = LocalTimeZone::zoneNamed(input);
    if (name.isEmpty()) return 0;
    LUMEVA_FUZZ_CHECK(name.size() <= 64);
    LUMEVA_FUZZ_CHECK(!name.startsWith('/') && !name.endsWith('/') && !name.contains("//"));
    for (const char c : name) {
        LUMEVA_FUZZ_CHECK((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '+' || c == '-' || c == '/');
    }
    LUMEVA_FUZZ_CHECK(LocalTimeZone::zoneNamed(name) == name);
    return 0;
}
