#include "InstalledApps.h"

#include <gtest/gtest.h>

#include <QApplication>

// GIO and Qt read XDG_DATA_DIRS once, at their first use: the fixture is installed before either
// starts, so this program has a main of its own.
int main(int argc, char** argv)
{
    InstalledApps::install();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
