#include "InstalledApps.h"

#include "platform/DesktopEntries.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QSignalSpy>

// GIO and Qt read XDG_DATA_DIRS once, at their first use: the fixture is installed before either
// starts, so this program has a main of its own.
int main(int argc, char** argv)
{
    InstalledApps::install();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The user's icon theme, which the fixture fills too.
    QIcon::setThemeName(QStringLiteral("Lumen"));
    ::testing::InitGoogleTest(&argc, argv);
    // The installed entries are read at the first lookup, and there once that index is read.
    QSignalSpy indexed(&DesktopEntries::installed(), &DesktopEntries::changed);
    (void)DesktopEntries::installed().byName(QStringLiteral("Lumeva"));
    if (!indexed.wait(10000)) return 1;
    return RUN_ALL_TESTS();
}
