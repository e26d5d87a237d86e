#pragma once

#include "platform/SessionType.h"

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

// The X error a grab meets when another client holds what it asks for.
inline constexpr std::uint8_t kXBadAccess = 10;

// Qt's own X connection and the root window of the screen $DISPLAY names, for grabs read
// through Qt's native event filter. None without an X display. In a Wayland session it is
// XWayland's: keys and keyboard state reach it only while an X11 client is in front.
struct QtX11Root {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
};
std::optional<QtX11Root> qtX11Root();
