#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

#include <optional>

// The window system the app asks Qt for. The island needs what only X11 offers (a dock kept
// above the others at the top centre, input shaping, global keys), so in a Wayland session with
// XWayland it runs as an X11 client; a QT_QPA_PLATFORM the user set is left alone.
namespace SessionPlatform {

// The QT_QPA_PLATFORM to set, from the process's environment: "xcb" in a Wayland session
// (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland") that has an X display (DISPLAY set);
// none when the user chose a platform or the session is not Wayland.
std::optional<QByteArray> chosen(const QProcessEnvironment& environment);

// Sets QT_QPA_PLATFORM for this process as `chosen` says; before the application is made.
void choose();

}  // namespace SessionPlatform
