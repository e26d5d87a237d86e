#include "platform/IdleTime.h"
#include "platform/linux/DesktopIdleTime.h"
#include "platform/linux/ScreenSaverIdleTime.h"
#include "platform/x11/X11IdleTime.h"

#include <QDBusMessage>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {
constexpr int screenSaverTimeoutMs = 500;
}

std::optional<double> X11IdleTime::idleSeconds()
{
    const QByteArray display = displayName_.isEmpty() ? qgetenv("DISPLAY") : displayName_;
    if (display.isEmpty()) return std::nullopt;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.constData(), nullptr), &xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection.get())) return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem) return std::nullopt;
    const std::unique_ptr<xcb_screensaver_query_info_reply_t, decltype(&std::free)> info(
        xcb_screensaver_query_info_reply(connection.get(),
                                         xcb_screensaver_query_info(connection.get(), screens.data->root), nullptr),
        &std::free);
    if (!info) return std::nullopt;  // no such extension on this server
    return info->ms_since_user_input / 1000.0;
}

std::optional<double> ScreenSaverIdleTime::idleSeconds()
{
    if (!bus_.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetSessionIdleTime"));
    call.setAutoStartService(false);
    const QDBusMessage reply = bus_.call(call, QDBus::Block, screenSaverTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
    const QVariant value = reply.arguments().constFirst();
    if (value.metaType() != QMetaType::fromType<uint>()) return std::nullopt;
    return value.toUInt() / 1000.0;
}

DesktopIdleTime::DesktopIdleTime() = default;

std::optional<double> DesktopIdleTime::idleSeconds()
{
    if (const auto seconds = x11_.idleSeconds()) return seconds;
    return screenSaver_.idleSeconds();
}
