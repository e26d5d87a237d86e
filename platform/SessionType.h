#pragma once

// A Wayland session, as the session's environment says. An X connection there (XWayland) sees
// only the programs that run through it, so keyboard state and key grabs taken on it would miss
// most of the desktop, and nothing reaches other programs' windows without the compositor.
bool isWaylandSession();
