// An activity decoded from its stored name: exactly the case names decode, and each decodes
// to the activity that encodes back to the same text.
#include <IslandCore/IslandActivity.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view encoded(reinterpret_cast<const char*>(data), size);
    const std::optional<island::IslandActivity> raw = island::activityFromRaw(encoded);
    try {
        const island::IslandActivity activity = island::decodeActivity(encoded);
        if (!raw || *raw != activity || island::encode(activity) != encoded) std::abort();
    } catch (const island::DecodingError&) {
        if (raw) std::abort();
    }
    return 0;
}
