#include "shell/IslandWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("lumeva");
    QApplication::setOrganizationName("lumeva");
    QApplication::setQuitOnLastWindowClosed(false);

    IslandWindow island;
    island.placeOnPrimaryScreen();
    island.show();
    return app.exec();
}
