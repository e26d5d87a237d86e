#pragma once

#include <QString>

#include <optional>

// An installed app's desktop entry, as far as the island uses it.
struct DesktopEntry {
    QString id;    // the desktop id without ".desktop": "firefox", "org.gnome.Terminal"
    QString name;  // the localised Name, plain text
    QString icon;  // Icon=: a theme icon name or an absolute file path; empty when none

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

// The desktop entries installed for the user and the system, through GIO's index of the
// applications folders in XDG_DATA_HOME and XDG_DATA_DIRS. GIO watches those folders, so a
// lookup never scans them. Main thread.
namespace DesktopEntries {

// The entry of a window's app: the one whose StartupWMClass equals the class, then the
// instance (ignoring case), else the one whose file is named after the class or the instance
// (as is, then lower-cased).
std::optional<DesktopEntry> forWindowClass(const QString& wmClass, const QString& wmInstance);

// Who a window's app is: its bundle identifier (AppIdentity, from the entry's id, the class and
// the instance) and its name (the entry's localised Name, else the class, else the instance).
struct WindowApp {
    QString bundleID;
    QString name;

    friend bool operator==(const WindowApp&, const WindowApp&) = default;
};
WindowApp identify(const QString& wmClass, const QString& wmInstance);

// The entry with this desktop id; a trailing ".desktop" is optional.
std::optional<DesktopEntry> byId(const QString& desktopId);

// The first entry whose localised Name equals `name`, ignoring case.
std::optional<DesktopEntry> byName(const QString& name);

}  // namespace DesktopEntries
