#pragma once

#include "sensing/DeviceBatteryDetails.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QJsonValue;

// The Bluetooth section of a system profiler report in JSON, as the other desktop system's
// profiler, which knows each earbud's and the case's charge, writes it. Read without trusting
// it. This desktop has no such profiler: accessory charge comes from BlueZ (BlueZBatteryReader).
namespace BluetoothProfilerReport {
// The charge of the first connected device matching `deviceName`; none for a report that is
// cut short or not shaped as expected, no such device, or a device without any charge.
std::optional<DeviceBatteryDetails> batteryOf(const QByteArray& report, const QString& deviceName);
// A charge given as text such as "85%" or "85 %"; none for anything else.
std::optional<int> percent(const QJsonValue& value);
// A number given as text, in hexadecimal after "0x" (either case), else decimal.
std::optional<int> hexID(const QJsonValue& value);
}  // namespace BluetoothProfilerReport
