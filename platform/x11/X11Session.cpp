#include "platform/x11/X11Session.h"

#include <QGuiApplication>

#include <cstdlib>

std::optional<QtX11Root> qtX11Root()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return std::nullopt;
    char* host = nullptr;
    int displayNumber = 0;
    int screenNumber = 0;
    if (!xcb_parse_display(qgetenv("DISPLAY").constData(), &host, &displayNumber, &screenNumber)) screenNumber = 0;
    std::free(host);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x11->connection()));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i) xcb_screen_next(&screens);
    return QtX11Root{x11->connection(), screens.data->root};
}
