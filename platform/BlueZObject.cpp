#include "platform/BlueZObject.h"

#include "platform/TypedValue.h"

namespace BlueZObject {

std::optional<BluetoothDevice> read(const QString& path, const BlueZInterfaces& interfaces)
{
    const auto device = interfaces.constFind(QLatin1String(kDevice));
    if (device == interfaces.constEnd()) return std::nullopt;
    const std::optional<QString> alias = dbus::typed<QString>(*device, "Alias");
    const std::optional<bool> connected = dbus::typed<bool>(*device, "Connected");
    if (!alias || !connected) return std::nullopt;

    BluetoothDevice result{path, *alias, *connected, std::nullopt};
    if (const auto battery = interfaces.constFind(QLatin1String(kBattery)); battery != interfaces.constEnd()) {
        if (const std::optional<uchar> percent = dbus::typed<uchar>(*battery, "Percentage"))
            result.batteryPercent = *percent;
    }
    return result;
}

}  // namespace BlueZObject
