// The devices of the desktop's device links as any owner of their names could describe them.
// The input's first byte picks the link (its top bit: KDE Connect's daemon, else GSConnect) and
// the device's id or object path; the rest is a series of records, each naming an interface, a
// property, a D-Bus type and eight bytes of value, so that known keys arrive with every type and
// every value. Text values take the next bytes up to a NUL, so names with spaces, line breaks
// and odd characters come through.
#include "FuzzInput.h"

#include "platform/linux/DeviceLinks.h"
#include "platform/linux/GSConnectDevices.h"
#include "platform/linux/KdeConnectDevices.h"

#include <QCoreApplication>

#include <array>

namespace {

const std::array<const char*, 3> kInterfaces = {"org.gnome.Shell.Extensions.GSConnect.Device", "org.gtk.Actions",
                                                "org.gnome.Shell.Extensions.GSConnect.Plugin.Battery"};
const std::array<const char*, 10> kKeys = {"Connected",   "Paired",    "Name",     "Id",   "Type",
                                           "isReachable", "isTrusted", "isPaired", "name", "Level"};
const std::array<const char*, 7> kPaths = {"/org/gnome/Shell/Extensions/GSConnect/Device/pixel_7",
                                           "/org/gnome/Shell/Extensions/GSConnect/Device/",
                                           "/org/gnome/Shell/Extensions/GSConnect/Device/a/b",
                                           "/org/gnome/Shell/Extensions/GSConnect/Device/..",
                                           "/org/gnome/Shell/Extensions/GSConnect",
                                           "/org/gnome/Shell/Extensions/GSConnect/Devices/x",
                                           "/org/gnome/Shell/Extensions/GSConnect/Device/d_0123456789abcdef"};

// What every offered device shows: a plain id, a name on one line within its bound.
void checkOffered(const NearbyDevice& device)
{
    LUMEVA_FUZZ_CHECK(deviceLink::isPlainId(device.id));
    LUMEVA_FUZZ_CHECK(!device.name.isEmpty() && device.name.size() <= deviceLink::nameLimit);
    LUMEVA_FUZZ_CHECK(device.name == device.name.simplified());
}

}  // namespace

LUMEVA_FUZZ_WITH_QT_APPLICATION()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    QMap<QString, QVariantMap> object;
    fuzz::forEachProperty(data + 1, size - 1, [&](std::uint8_t place, std::uint8_t key, const QVariant& value) {
        object[kInterfaces[place % kInterfaces.size()]].insert(kKeys[key % kKeys.size()], value);
    });

    if (data[0] & 0x80) {
        // KDE Connect's daemon lists plain ids only; the properties are the device interface's.
        const QString id = QStringLiteral("device_%1").arg(data[0] & 0x7f);
        const QVariantMap& properties = object.value(kInterfaces[0]);
        const std::optional<NearbyDevice> device = KdeConnectDevices::readDevice(id, properties);
        if (!device) return 0;
        checkOffered(*device);
        LUMEVA_FUZZ_CHECK(device->id == id);
        LUMEVA_FUZZ_CHECK(properties.value("isReachable").metaType() == QMetaType::fromType<bool>());
        LUMEVA_FUZZ_CHECK(properties.value("isReachable").toBool());
        return 0;
    }
    const QString path = QString::fromLatin1(kPaths[data[0] % kPaths.size()]);
    const std::optional<NearbyDevice> device = GSConnectDevices::readDevice(path, object);
    if (!device) return 0;
    checkOffered(*device);
    const QVariantMap& properties = object.value(kInterfaces[0]);
    LUMEVA_FUZZ_CHECK(properties.value("Connected").metaType() == QMetaType::fromType<bool>());
    LUMEVA_FUZZ_CHECK(properties.value("Connected").toBool() && properties.value("Paired").toBool());
    LUMEVA_FUZZ_CHECK(path.endsWith(QLatin1Char('/') + device->id));
    return 0;
}
