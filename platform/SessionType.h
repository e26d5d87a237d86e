#pragma once

#include <QByteArray>
#include <QtGlobal>

// A Wayland session, as the session's environment says. An X connection there (XWayland) sees
// only the programs that run through it, so keyboard state and key grabs taken on it would miss
// most of the desktop, and nothing reaches other programs' windows without the compositor.
inline bool isWaylandSession()
{
    return qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
