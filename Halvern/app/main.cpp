#include "app/AppBus.h"
#include "app/AppDelegate.h"
#include "app/AppRelaunch.h"
#include "app/LaunchArguments.h"
#include "app/SessionPlatform.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "platform/eds/MailProviders.h"
#include "foundation/LocalTimeZone.h"
#include "shell/island/IslandPanel.h"
#include "shell/stage/IslandPanelController.h"
#include "shell/kit/PaintProbe.h"

#include "foundation/AppVersion.h"
#include "foundation/IdleRelease.h"

#include <QApplication>
#include <QDBusConnection>
#include <QThreadPool>

#include <csignal>
#include <cstdio>

namespace {

// The island's window: the one place that chooses it.
std::unique_ptr<QObject> makeIslandWindow(AppModel& model)
{
    auto island = std::make_unique<IslandPanelController>(model, model.scheduler());
    // Paint counters for the measuring script, only when its environment asks for them.
    PaintProbe::attachFromEnvironment(island->panel());
    island->show();
    return island;
}

// Qt's raster engine hands a fill of more than about a hundred rows to the shared thread pool,
// one piece a thread, and waits for them all. The island's fills are small: waking a handful of
// threads for each (and starting them anew once they have idled out) costs more than the fills.
// One thread, kept, takes them with a single wake-up and never again a thread's start; it waits
// without a timer while nothing paints. The app's own background work has pools of its own.
void keepOnePaintingThread()
{
    QThreadPool& shared = *QThreadPool::globalInstance();
    shared.setMaxThreadCount(1);
    shared.setExpiryTimeout(-1);
}

}  // namespace

int main(int argc, char* argv[])
{
    QStringList given;
    for (int i = 1; i < argc; ++i) given.append(QString::fromLocal8Bit(argv[i]));
    const LaunchArguments launch = LaunchArguments::parse(given);
    // What the command line alone answers is answered here, before anything reaches the desktop
    // or a running instance.
    if (launch.unknownSwitch) {
        std::fprintf(stderr, "lumeva: unknown switch %s (lumeva --help lists them)\n",
                     launch.unknownSwitch->toLocal8Bit().constData());
        return 2;
    }
    if (launch.printHelp) {
        std::fputs(LaunchArguments::help().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (launch.printVersion) {
        std::printf("lumeva %s\n", AppVersion::current().toUtf8().constData());
        return 0;
    }

    if (!SessionPlatform::hasDisplay(QProcessEnvironment::systemEnvironment())) {
        std::fputs("lumeva: no display to show the island on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
        return 1;
    }

    // A file over the size limit fails its write (EFBIG), which the file writer reports and
    // recovers from, instead of ending the app.
    std::signal(SIGXFSZ, SIG_IGN);
    IdleRelease::configureAllocator();
    SessionPlatform::choose();
    MailProviders::keepOut();
    auto connecting = std::make_unique<SessionPlatform::WindowSystemConnection>();
    QApplication app(argc, argv);
    connecting.reset();
    SessionPlatform::keepFromChildren();
    keepOnePaintingThread();
    QApplication::setApplicationName("lumeva");
    QApplication::setApplicationVersion(AppVersion::current());
    QApplication::setOrganizationName("lumeva");
    QApplication::setDesktopFileName("lumeva");
    // The app lives in the system tray and the island: closing a window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    TerminationSignals termination;
    RealScheduler scheduler;
    // Read once, so that no conversion to local time looks at the disk again.
    LocalTimeZone localTimeZone(scheduler);

    const QStringList arguments = QApplication::arguments().mid(1);
    AppBus bus(QDBusConnection::sessionBus());
    SingleInstance instance(bus, scheduler);
    instance.onExit = [](int code) { QCoreApplication::exit(code); };
    std::unique_ptr<AppDelegate> delegate;
    instance.enter(arguments, AppRelaunch::takeRelaunchMark(), [&] {
        delegate = std::make_unique<AppDelegate>(scheduler, arguments, makeIslandWindow);
        delegate->serve(bus);
        delegate->applicationDidFinishLaunching();
    });
    return app.exec();
}
