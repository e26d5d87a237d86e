#include "platform/x11/X11IdleTime.h"

#include "platform/x11/XcbExtensionLibraries.h"

#include <cstdlib>
#include <memory>

std::unique_ptr<IdleTime> IdleTime::fromDisplayServer(QByteArray displayName)
{
    return std::make_unique<X11IdleTime>(std::move(displayName));
}

std::optional<double> X11IdleTime::idleSeconds()
{
    const QByteArray display = displayName_.isEmpty() ? qgetenv("DISPLAY") : displayName_;
    if (display.isEmpty() || !xcbScreenSaver().isLoaded()) return std::nullopt;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.constData(), nullptr), &xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection.get())) return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem) return std::nullopt;
    const std::unique_ptr<xcb_screensaver_query_info_reply_t, decltype(&std::free)> info(
        xcbScreenSaver().xcb_screensaver_query_info_reply(
            connection.get(), xcbScreenSaver().xcb_screensaver_query_info(connection.get(), screens.data->root),
            nullptr),
        &std::free);
    if (!info) return std::nullopt;  // no such extension on this server
    return info->ms_since_user_input / 1000.0;
}
