#include "platform/eds/GLibMainLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

bool GLibMainLoop::runsOnThisThread()
{
    // Qt's GLib dispatcher iterates the default context on the main thread only; other threads
    // get contexts of their own.
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib") && QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}
