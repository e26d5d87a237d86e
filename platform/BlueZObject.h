#pragma once

#include "platform/BluetoothDevices.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

// The properties of one BlueZ object, by interface.
using BlueZInterfaces = QMap<QString, QVariantMap>;

namespace BlueZObject {
// The interfaces read.
inline constexpr const char* kDevice = "org.bluez.Device1";
inline constexpr const char* kBattery = "org.bluez.Battery1";

// The device one BlueZ object describes, read without trusting it: none when the object has no
// org.bluez.Device1, or its Alias is no text or its Connected no boolean. A battery Percentage
// of any type but a byte is none.
std::optional<BluetoothDevice> read(const QString& path, const BlueZInterfaces& interfaces);
}  // namespace BlueZObject
