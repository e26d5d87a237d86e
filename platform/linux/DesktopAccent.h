#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QVariant>

#include <functional>
#include <optional>

class QObject;

// The desktop's accent colour as the XDG desktop portal exposes it: the "accent-color" of the
// "org.freedesktop.appearance" settings. None means the desktop sets no accent.
namespace DesktopAccent {

inline constexpr auto group = "org.freedesktop.appearance";
inline constexpr auto key = "accent-color";

// The portal's colour: red, green and blue from 0 to 1. Anything outside that range means
// the desktop sets no accent.
std::optional<QColor> fromComponents(double red, double green, double blue);
// The same from a setting's value as it comes over D-Bus: a "(ddd)" structure, possibly
// wrapped in variants. Any other value is no accent.
std::optional<QColor> fromPortalValue(const QVariant& value);

// Asks the portal on `bus` for the accent colour without blocking; `done` gets the answer on
// `context`'s thread (none without a portal, or when the desktop sets no accent) and is
// dropped with `context`. Falls back to the Read method of portals older than ReadOne.
void read(const QDBusConnection& bus, QObject* context, std::function<void(std::optional<QColor>)> done);

}  // namespace DesktopAccent
