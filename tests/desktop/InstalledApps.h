#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The desktop entries and icons this test program installs into a data folder of its own,
// which XDG_DATA_DIRS and XDG_DATA_HOME name before GIO or Qt first look at them.
namespace InstalledApps {

// Creates the folders and files and points the environment at them. Call once, first thing.
void install();

// The system data folder (XDG_DATA_DIRS) and the user's (XDG_DATA_HOME).
QString systemDataDir();
QString userDataDir();

// Writes an entry into the user's applications folder: "[Desktop Entry]" and the lines.
void writeEntry(const QString& desktopId, const QString& lines);

// The messaging app "org.example.Messenger" ("Example Messenger"), whose Exec line creates this
// file when it is started.
QString messengerLaunchMarker();

// The browser "org.example.Wrapped", started through a wrapper (env) as packaged browsers are:
// its Exec line makes, inside this folder, a folder named after the address it is given.
QString wrappedBrowserFolder();

// The app's icon from the process's icon provider once it has read it: asked, then asked again
// when no read is underway any more (waiting at most five seconds).
std::optional<QImage> iconOnceRead(const QString& bundleID, const QString& appName);

}  // namespace InstalledApps
