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
// of any type but a byte is none, and so is a product identifier from a Modalias that is no
// text or does not read as `productID` has it.
std::optional<BluetoothDevice> read(const QString& path, const BlueZInterfaces& interfaces);

// The product identifier of a device's Modalias: the four hexadecimal digits after "p" in
// "bluetooth:v004Cp200Fd0100" (or "usb:…"), as its maker numbers its products; none for any
// other form.
std::optional<int> productID(QStringView modalias);
}  // namespace BlueZObject
