#include <gtest/gtest.h>

#include <QApplication>

// Widgets and queued calls need an application object; tests run it offscreen. The text reader
// the tests start recognises on one thread: eight test programs share the machine.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("OMP_THREAD_LIMIT")) qputenv("OMP_THREAD_LIMIT", "1");
    if (qEnvironmentVariableIsEmpty("LUMEVA_TEXT_READER")) qputenv("LUMEVA_TEXT_READER", LUMEVA_TEXT_READER);
    if (qEnvironmentVariableIsEmpty("LUMEVA_CALENDAR_READER"))
        qputenv("LUMEVA_CALENDAR_READER", LUMEVA_CALENDAR_READER);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
