#include "app/AppBus.h"
#include "app/AppDelegate.h"
#include "app/AppRelaunch.h"
#include "app/SessionPlatform.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "shell/IslandPanel.h"
#include "shell/IslandPanelController.h"
#include "shell/PaintProbe.h"

#include <QApplication>
#include <QDBusConnection>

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

}  // namespace

int main(int argc, char* argv[])
{
    SessionPlatform::choose();
    QApplication app(argc, argv);
    QApplication::setApplicationName("lumeva");
    QApplication::setOrganizationName("lumeva");
    QApplication::setDesktopFileName("lumeva");
    // The app lives in the system tray and the island: closing a window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    TerminationSignals termination;

    const QStringList arguments = QApplication::arguments().mid(1);
    RealScheduler scheduler;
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
