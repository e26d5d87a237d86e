#pragma once

#include <QtGlobal>

// A Wayland session: an X connection there (XWayland) sees only the programs that run through
// it, so keyboard state and key grabs taken on it would miss most of the desktop.
inline bool isWaylandSession()
{
    return qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
