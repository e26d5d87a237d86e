#include "platform/IdleTime.h"
#include "platform/linux/ScreenSaverIdleTime.h"
#include "platform/x11/X11IdleTime.h"

#include "support/DBusMock.h"
#include "support/PrivateSessionBus.h"
#include "support/PrivateXServer.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QProcess>
#include <QTest>

namespace {

// The X server's own count: it grows while nobody touches anything, and input resets it.
TEST(IdleTimeTest, TheXServerReadingGrowsAndInputResetsIt)
{
    PrivateXServer server;
    if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
    X11IdleTime idle(server.displayName());
    const auto first = idle.idleSeconds();
    ASSERT_TRUE(first);
    QTest::qWait(1200);
    const auto later = idle.idleSeconds();
    ASSERT_TRUE(later);
    EXPECT_GE(*later, *first + 1.0);

    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromLatin1(server.displayName()));
    xdotool.setProcessEnvironment(environment);
    xdotool.start("xdotool", {"mousemove", "40", "40"});
    if (!xdotool.waitForFinished(5000) || xdotool.exitCode() != 0) GTEST_SKIP() << "xdotool did not run";
    const auto afterInput = idle.idleSeconds();
    ASSERT_TRUE(afterInput);
    EXPECT_LT(*afterInput, 0.5);
}

TEST(IdleTimeTest, NoXServerIsNoReading)
{
    X11IdleTime idle(":4711");
    EXPECT_EQ(idle.idleSeconds(), std::nullopt);
}

// The session's screen saver service, played by python3-dbusmock on a private bus.
TEST(IdleTimeTest, TheScreenSaverServiceAnswersInMilliseconds)
{
    PrivateSessionBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "idle-client");
    ASSERT_TRUE(client.isConnected());
    {
        ScreenSaverIdleTime idle(client);
        EXPECT_EQ(idle.idleSeconds(), std::nullopt) << "nothing runs the service yet";
    }
    const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
    const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
    QProcess mock;
    const DBusMockStart started = startDBusMock(mock, bus.address(), service, {service, path, service}, client);
    if (started.missing) GTEST_SKIP() << started.error.toStdString();
    ASSERT_TRUE(started.ok()) << started.error.toStdString();
    QDBusMessage addMethod = QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Mock", "AddMethod");
    addMethod.setArguments({service, "GetSessionIdleTime", "", "u", "ret = 125500"});
    ASSERT_EQ(client.call(addMethod).type(), QDBusMessage::ReplyMessage);

    {
        ScreenSaverIdleTime idle(client);
        EXPECT_EQ(idle.idleSeconds(), std::optional(125.5));
    }
    stopDBusMock(mock);
    QDBusConnection::disconnectFromBus("idle-client");
}

}  // namespace
