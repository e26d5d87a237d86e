// The city list: lines read into cities, and a search over them.
#include "FuzzInput.h"

#include "media/CityDirectory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text = fuzz::bytes(data, size);
    for (const CityDirectory::City& city : CityDirectory::parse(text)) {
        LUMEVA_FUZZ_CHECK(!city.name.isEmpty() && !city.name.startsWith(QLatin1Char('|')));
        LUMEVA_FUZZ_CHECK(!city.name.contains(QLatin1Char('|')) && !city.name.contains(QLatin1Char('\n')));
        const QString folded = CityDirectory::fold(city.name);
        LUMEVA_FUZZ_CHECK(CityDirectory::fold(folded) == folded);
    }
    return 0;
}
