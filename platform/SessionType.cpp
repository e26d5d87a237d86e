#include "platform/SessionType.h"

#include <QByteArray>
#include <QtGlobal>

bool isWaylandSession()
{
    return qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
