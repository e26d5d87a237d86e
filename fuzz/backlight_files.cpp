// A backlight's sysfs files as a driver may fill them: `brightness`, `max_brightness` and
// `type`, given as the input's three NUL-separated parts.
#include "FuzzInput.h"

#include "platform/BacklightFiles.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QList<QByteArray> parts = fuzz::bytes(data, size).split('\0');
    const QByteArray brightness = parts.value(0);
    const QByteArray max = parts.value(1);
    const QByteArray type = parts.value(2);

    for (const QByteArray& file : {brightness, max}) {
        const std::optional<qint64> level = BacklightFiles::readLevel(file);
        if (level) LUMEVA_FUZZ_CHECK(*level >= 0 && *level <= std::numeric_limits<int>::max());
    }
    const std::optional<double> fraction = BacklightFiles::fraction(brightness, max);
    if (fraction) {
        LUMEVA_FUZZ_CHECK(*fraction >= 0 && *fraction <= 1);
        LUMEVA_FUZZ_CHECK(BacklightFiles::readLevel(brightness).has_value());
        LUMEVA_FUZZ_CHECK(BacklightFiles::readLevel(max).value_or(0) > 0);
    }
    const std::optional<int> preference = BacklightFiles::preference(type);
    if (preference) LUMEVA_FUZZ_CHECK(*preference >= 0 && *preference <= 2);
    return 0;
}
