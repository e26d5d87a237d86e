#include "platform/PointerMonitor.h"

#include "platform/x11/X11PointerMonitor.h"
#include "platform/x11/X11Session.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPointer)

std::unique_ptr<PointerMonitor> PointerMonitor::create()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty() || isWaylandSession()) {
        qCInfo(lcPointer) << "Presses and file drags elsewhere are not watched: not an X11 session";
        return std::make_unique<UnavailablePointerMonitor>();
    }
    auto monitor = std::make_unique<X11PointerMonitor>(display);
    // It logged what it lacks; one that sees nothing need not keep a connection open.
    if (!monitor->seesPresses() && !monitor->seesFileDrags()) return std::make_unique<UnavailablePointerMonitor>();
    return monitor;
}
