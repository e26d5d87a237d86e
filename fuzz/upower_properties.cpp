// UPower's property maps as any owner of its name could send them: the input is a series of
// records, each naming a property (of the display device or of the daemon), a D-Bus type and
// eight bytes of value, so that known keys arrive with every type and every value. The record's
// first byte chooses the map by its top bit (set: the daemon's) and the key by the others.
#include "FuzzInput.h"

#include "platform/UPowerProperties.h"
#include "sensing/SystemTelemetryEvent.h"

#include <QCoreApplication>

#include <array>

namespace {

const std::array<const char*, 7> kKeys = {"Type",        "IsPresent", "Percentage", "State",
                                          "TimeToEmpty", "OnBattery", "IconName"};

}  // namespace

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kRecord = 2 + 8;
    QVariantMap display;
    QVariantMap daemon;
    for (std::size_t at = 0; at + kRecord <= size; at += kRecord) {
        const std::uint8_t which = data[at];
        QVariantMap& map = which & 0x80 ? daemon : display;
        const char* key = kKeys[(which & 0x7f) % kKeys.size()];
        map.insert(QString::fromLatin1(key), fuzz::variantOf(data[at + 1], data + at + 2));
    }

    const PowerSource::State state = UPowerProperties::read(display, daemon);
    if (!state.hasBattery) LUMEVA_FUZZ_CHECK(state == PowerSource::State{});
    LUMEVA_FUZZ_CHECK(state.level >= 0 && state.level <= 1);
    if (state.timeToEmpty) LUMEVA_FUZZ_CHECK(*state.timeToEmpty >= 0);

    const BatterySnapshot battery = BatterySnapshot::of(state);
    LUMEVA_FUZZ_CHECK(battery.level >= 0 && battery.level <= 1);
    if (!state.hasBattery) LUMEVA_FUZZ_CHECK(battery == BatterySnapshot{});
    const QString text = battery.statusText();
    LUMEVA_FUZZ_CHECK(text.endsWith(QLatin1String("remaining")) || text.endsWith(QLatin1String("charging")));
    return 0;
}
