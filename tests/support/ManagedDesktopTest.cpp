#include "support/ManagedDesktopTest.h"

#include <QTest>

void ManagedDesktopTest::SetUp()
{
    if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
    windowManager.emplace(server.displayName());
    if (!windowManager->isRunning()) GTEST_SKIP() << windowManager->error().toStdString();
    client.emplace(server.displayName());
    recorder.emplace(server.displayName());
    ASSERT_TRUE(client->isOpen() && recorder->isOpen());
}

xcb_window_t ManagedDesktopTest::openManaged(const QByteArray& wmClass, qint32 pid, const QString& title)
{
    const xcb_window_t window = client->create({.wmClass = wmClass, .pid = pid, .title = title});
    recorder->watch(window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return client->hasProperty(window, "WM_STATE"); }, 5000));
    return window;
}

void ManagedDesktopTest::bringToFront(xcb_window_t window)
{
    client->requestActivation(window);
    EXPECT_TRUE(frontBecomes(window));
}

bool ManagedDesktopTest::frontBecomes(xcb_window_t window)
{
    return QTest::qWaitFor([&] { return client->activeWindow() == window; }, 5000);
}
