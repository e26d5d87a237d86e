// The description of an input device, from what udev and the kernel say of it: a Bluetooth or
// uhid device chooses its own name, and any program may make a uinput device. The input is a
// `udevadm info -q all -a` listing of one device.
#include "FuzzInput.h"

#include "sensing/HIDDeviceMonitor.h"
#include "support/UdevadmInfo.h"

#include <QCoreApplication>

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const InputDeviceRecord device = parseUdevadmInfo(fuzz::text(data, size));
    const std::optional<HIDDeviceDescription> description = HIDDeviceMonitor::describe(device);
    LUMEVA_FUZZ_CHECK(description == HIDDeviceMonitor::describe(device));
    if (!description) return 0;
    const QString& name = description->name;
    LUMEVA_FUZZ_CHECK(!name.isEmpty() && name == name.trimmed());
    LUMEVA_FUZZ_CHECK(!name.toLower().contains(QLatin1String("virtual")));
    LUMEVA_FUZZ_CHECK(!name.toLower().contains(QLatin1String("internal")));
    for (const QChar c : name) LUMEVA_FUZZ_CHECK(c.isPrint() || c.isSpace());
    LUMEVA_FUZZ_CHECK(description->symbol == QLatin1String("computermouse.fill") ||
                      description->symbol == QLatin1String("keyboard.fill") ||
                      description->symbol == QLatin1String("gamecontroller.fill"));
    return 0;
}
