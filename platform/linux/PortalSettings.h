#pragma once

#include <QDBusConnection>
#include <QVariant>

#include <functional>
#include <optional>

class QObject;

// The XDG desktop portal's settings: one value read without blocking.
namespace PortalSettings {

inline constexpr auto service = "org.freedesktop.portal.Desktop";
inline constexpr auto path = "/org/freedesktop/portal/desktop";
inline constexpr auto interface = "org.freedesktop.portal.Settings";

// Asks the portal on `bus` for `group`'s `key`; `done` gets the value, its variant wrappers
// removed, on `context`'s thread, or none when there is no portal or no such setting. It is
// dropped with `context`. Portals older than ReadOne are asked with Read.
void read(const QDBusConnection& bus, const QString& group, const QString& key, QObject* context,
          std::function<void(std::optional<QVariant>)> done);

// A setting's value as it comes over D-Bus, with its variant wrappers removed.
QVariant unwrapped(const QVariant& value);

}  // namespace PortalSettings
