#pragma once

#include "platform/PowerSource.h"

#include <QVariantMap>

// What UPower's properties say, read without trusting them: a property of the wrong type, or
// a display device that is no present battery, gives the fixed State of no battery.
namespace UPowerProperties {
// `display`: the org.freedesktop.UPower.Device properties of the DisplayDevice; `daemon`: the
// org.freedesktop.UPower properties of the daemon (OnBattery).
PowerSource::State read(const QVariantMap& display, const QVariantMap& daemon);
}  // namespace UPowerProperties
