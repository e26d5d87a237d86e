#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// The window system the app asks Qt for. The island needs what only X11 offers (a dock kept
// above the others at the top centre, input shaping, global keys), so in a Wayland session with
// XWayland it runs as an X11 client; a QT_QPA_PLATFORM the user set is left alone.
namespace SessionPlatform {

// The QT_QPA_PLATFORM to set, from the process's environment: "xcb" in a Wayland session
// (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland") that has an X display (DISPLAY set);
// none when the user chose a platform or the session is not Wayland.
std::optional<QByteArray> chosen(const QProcessEnvironment& environment);

// Whether the window system Qt is to use can be reached at all: false when neither DISPLAY nor
// WAYLAND_DISPLAY is set and no platform that needs neither (offscreen, say) was chosen. Qt
// would abort the process; the app says so and leaves instead.
bool hasDisplay(const QProcessEnvironment& environment);

// The one line the app leaves with where the window system named in `environment` does not
// answer (DISPLAY names no X server, say).
QString unreachableDisplayLine(const QProcessEnvironment& environment);

// Held while the application connects to the window system. Where it cannot, Qt ends the
// process with an abort after a page of advice; this ends it instead with
// `unreachableDisplayLine` on standard error and exit status 1. What Qt logs meanwhile is held
// and passed on once the connection stands.
class WindowSystemConnection {
public:
    WindowSystemConnection();
    ~WindowSystemConnection();
    WindowSystemConnection(const WindowSystemConnection&) = delete;
    WindowSystemConnection& operator=(const WindowSystemConnection&) = delete;
};

// Sets QT_QPA_PLATFORM for this process as `chosen` says, and asks Qt's X11 window surfaces
// for plain image uploads (QT_XCB_NO_MITSHM) unless the user said otherwise; before the
// application is made.
//
// The island's animations repaint a few hundred pixels many times a second (the equaliser bars
// 30 times, a countdown once). With shared-memory images, repainting pixels handed to the X
// server the frame before first waits for a round trip to it, which wakes the app and Qt's X
// reader thread twice more per frame; uploading those few pixels over the connection costs
// less than the wait.
void choose();
// Once the application is made: takes back from the environment what `choose` set for the
// app's own window surfaces, so that the programs it starts do not inherit it.
void keepFromChildren();

}  // namespace SessionPlatform
