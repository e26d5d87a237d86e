#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>

// Whether $XDG_CURRENT_DESKTOP's colon-separated list ("ubuntu:GNOME", "GNOME-Flashback:GNOME")
// names `desktop`, in any case.
inline bool currentDesktopNames(const QByteArray& currentDesktop, QByteArrayView desktop)
{
    const QList<QByteArray> names = currentDesktop.split(':');
    return std::any_of(names.begin(), names.end(),
                       [desktop](const QByteArray& name) { return name.compare(desktop, Qt::CaseInsensitive) == 0; });
}
