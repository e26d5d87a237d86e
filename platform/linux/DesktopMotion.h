#pragma once

#include <QDBusConnection>
#include <QVariant>

#include <functional>
#include <optional>

class QObject;

// Whether the desktop asks for less motion: its animations switched off, as the desktop portal
// relays the "enable-animations" setting of "org.gnome.desktop.interface".
namespace DesktopMotion {

inline constexpr auto group = "org.gnome.desktop.interface";
inline constexpr auto key = "enable-animations";

// Whether a setting's value, as it comes over D-Bus, asks for reduced motion; none for a value
// that is not a boolean.
std::optional<bool> reducesMotion(const QVariant& value);

// Asks the portal on `bus` without blocking; `done` gets the answer on `context`'s thread (full
// motion without a portal or the setting) and is dropped with `context`.
void read(const QDBusConnection& bus, QObject* context, std::function<void(bool reduce)> done);

}  // namespace DesktopMotion
