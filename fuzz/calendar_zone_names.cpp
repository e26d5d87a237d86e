// A calendar server's event text, looked through for the zones it names: at most as many as
// asked, each once, none empty.
#include "FuzzInput.h"

#include "platform/CalendarZoneNames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::silenceQtMessages();
    const QStringList zones = calendarZoneNames(fuzz::bytes(data, size), 8);
    LUMEVA_FUZZ_CHECK(zones.size() <= 8);
    LUMEVA_FUZZ_CHECK(zones.size() == QSet<QString>(zones.begin(), zones.end()).size());
    for (const QString& zone : zones) LUMEVA_FUZZ_CHECK(!zone.isEmpty());
    return 0;
}
