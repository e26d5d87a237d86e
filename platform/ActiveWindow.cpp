#include "platform/ActiveWindow.h"

#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11Session.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcActiveWindow)

std::unique_ptr<ActiveWindow> ActiveWindow::create()
{
    // In a Wayland session XWayland's _NET_ACTIVE_WINDOW follows only the windows of X clients.
    if (isWaylandSession()) qCInfo(lcActiveWindow) << "The app in front is followed among X11 clients only";
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        qCInfo(lcActiveWindow) << "The app in front is not followed: no X display";
        return std::make_unique<UnavailableActiveWindow>();
    }
    auto window = std::make_unique<X11ActiveWindow>(display);
    if (!window->isAvailable()) {
        qCInfo(lcActiveWindow).noquote() << "The app in front is not followed:" << window->error();
        return std::make_unique<UnavailableActiveWindow>();
    }
    return window;
}
