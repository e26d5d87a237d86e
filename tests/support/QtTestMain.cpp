#include <gtest/gtest.h>

#include <QApplication>

// Widgets and queued calls need an application object; tests run it offscreen.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("LUMEVA_TEXT_READER")) qputenv("LUMEVA_TEXT_READER", LUMEVA_TEXT_READER);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
