// BlueZ's object properties as any owner of its name could send them: the input is a series of
// records, each naming an interface, a property, a D-Bus type and eight bytes of value, so
// that known keys arrive with every type and every value. Text values take the next bytes up
// to a NUL, so names with spaces, line breaks and odd characters come through.
#include "FuzzInput.h"

#include "platform/BlueZObject.h"
#include "sensing/BluetoothConnectionMonitor.h"

#include <QCoreApplication>

#include <array>

namespace {

const std::array<const char*, 4> kInterfaces = {"org.bluez.Device1", "org.bluez.Battery1", "org.bluez.Adapter1",
                                                "org.freedesktop.DBus.Properties"};
const std::array<const char*, 7> kKeys = {"Alias", "Connected", "Percentage", "Name", "Address", "Icon", "Modalias"};

}  // namespace

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BlueZInterfaces object;
    fuzz::forEachProperty(data, size, [&](std::uint8_t place, std::uint8_t key, const QVariant& value) {
        object[kInterfaces[place % kInterfaces.size()]].insert(kKeys[key % kKeys.size()], value);
    });

    const QString path = QStringLiteral("/org/bluez/hci0/dev_00_11_22_33_44_55");
    const std::optional<BluetoothDevice> device = BlueZObject::read(path, object);
    if (!device) return 0;
    const QVariantMap& properties = object.value("org.bluez.Device1");
    LUMEVA_FUZZ_CHECK(device->path == path);
    LUMEVA_FUZZ_CHECK(device->name == properties.value("Alias").toString());
    LUMEVA_FUZZ_CHECK(device->isConnected == properties.value("Connected").toBool());
    if (device->batteryPercent) LUMEVA_FUZZ_CHECK(*device->batteryPercent >= 0 && *device->batteryPercent <= 255);

    const std::optional<DeviceConnectionSnapshot> snapshot = BluetoothConnectionMonitor::snapshot(*device);
    if (!snapshot) return 0;
    LUMEVA_FUZZ_CHECK(!snapshot->name.isEmpty() && snapshot->name == snapshot->name.trimmed());
    LUMEVA_FUZZ_CHECK(snapshot->isConnected == device->isConnected);
    LUMEVA_FUZZ_CHECK(!snapshot->symbol.isEmpty());
    return 0;
}
