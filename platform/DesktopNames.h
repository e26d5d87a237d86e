#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Whether $XDG_CURRENT_DESKTOP's colon-separated list ("ubuntu:GNOME", "GNOME-Flashback:GNOME")
// names `desktop`, in any case.
bool currentDesktopNames(const QByteArray& currentDesktop, QByteArrayView desktop);
