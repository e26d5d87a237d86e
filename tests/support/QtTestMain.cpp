#include <gtest/gtest.h>

#include <QApplication>

// Widgets and queued calls need an application object; tests run it offscreen. The text reader
// the tests start recognises on one thread: eight test programs share the machine. The helper
// programs and the media module are the build's own.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("OMP_THREAD_LIMIT")) qputenv("OMP_THREAD_LIMIT", "1");
    if (qEnvironmentVariableIsEmpty("LUMEVA_TEXT_READER")) qputenv("LUMEVA_TEXT_READER", LUMEVA_TEXT_READER);
    if (qEnvironmentVariableIsEmpty("LUMEVA_CALENDAR_READER"))
        qputenv("LUMEVA_CALENDAR_READER", LUMEVA_CALENDAR_READER);
    if (qEnvironmentVariableIsEmpty("LUMEVA_MEDIA_MODULE")) qputenv("LUMEVA_MEDIA_MODULE", LUMEVA_MEDIA_MODULE);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
