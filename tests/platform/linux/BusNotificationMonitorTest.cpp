#include "platform/linux/BusNotificationMonitor.h"

#include "support/DBusMock.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kInterface = "org.freedesktop.Notifications";
constexpr int kWaitMs = 5000;

bool waitForState(const NotificationMonitor& monitor, NotificationMonitor::State state)
{
    return QTest::qWaitFor([&] { return monitor.state() == state; }, kWaitMs);
}

// What a post said; the call that posted it is named by the bus, so it is checked apart.
PostedNotification postedAt(const QSignalSpy& spy, qsizetype index)
{
    PostedNotification posted = spy.at(index).at(0).value<PostedNotification>();
    EXPECT_FALSE(posted.call.isEmpty()) << "each post names the call an answer will name";
    posted.call.clear();
    return posted;
}

// A notification server as python-dbusmock plays it on a private session bus, a client that
// posts to it, and the monitor under test listening on the same bus.
class BusNotificationMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
        client = QDBusConnection::connectToBus(bus.address(), "notify-client");
        ASSERT_TRUE(client.isConnected());
        const DBusMockStart started =
            startDBusMock(server, bus.address(), kService, {"--template", "notification_daemon"}, client);
        if (started.missing) GTEST_SKIP() << started.error.toStdString();
        ASSERT_TRUE(started.ok()) << started.error.toStdString();
        monitor = std::make_unique<BusNotificationMonitor>(bus.address());
        spy = std::make_unique<QSignalSpy>(monitor.get(), &NotificationMonitor::posted);
        monitor->start();
        ASSERT_TRUE(waitForState(*monitor, NotificationMonitor::State::listening));
    }
    void TearDown() override
    {
        spy.reset();
        monitor.reset();
        QDBusConnection::disconnectFromBus("notify-client");
        stopDBusMock(server);
    }

    // A Notify call to `destination`, answered before this returns.
    QDBusMessage notify(const QString& destination, const QVariantList& arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(destination, kPath, kInterface, "Notify");
        call.setArguments(arguments);
        return client.call(call, QDBus::Block, kWaitMs);
    }
    static QVariantList arguments(const QString& app, const QString& summary, const QString& body,
                                  const QVariantMap& hints = {})
    {
        return {app, 0u, QString(), summary, body, QStringList(), hints, -1};
    }
    QString serverUniqueName() { return client.interface()->serviceOwner(kService).value(); }

    // Posts a last notification and waits until it is heard: whatever was posted before it has
    // been heard, or never will be.
    void barrier(NotificationMonitor& listener, QSignalSpy& heard)
    {
        const qsizetype before = heard.count();
        ASSERT_NE(notify(kService, arguments("Barrier", "end", "end")).type(), QDBusMessage::ErrorMessage);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return heard.count() > before && postedAt(heard, heard.count() - 1).appName == "Barrier"; }, kWaitMs))
            << "state " << int(listener.state());
    }

    PrivateSessionBus bus;
    QDBusConnection client{QString()};
    QProcess server;
    std::unique_ptr<BusNotificationMonitor> monitor;
    std::unique_ptr<QSignalSpy> spy;
};

}  // namespace

TEST_F(BusNotificationMonitorTest, HearsEachNotifyOnceWhicheverNameItWasSentTo)
{
    // The way the desktop's notification library sends: to the server's unique name.
    const QString unique = serverUniqueName();
    ASSERT_TRUE(unique.startsWith(u':'));
    const QDBusMessage toUnique = notify(unique, arguments("ZapZap", "Ada", "<b>hello</b>",
                                                           {{"desktop-entry", QString("com.rtosta.zapzap")},
                                                            {"urgency", QVariant::fromValue(uchar(1))}}));
    ASSERT_EQ(toUnique.type(), QDBusMessage::ReplyMessage) << toUnique.errorMessage().toStdString();
    ASSERT_NE(notify(kService, arguments("WhatsApp", "Bob", "hi")).type(), QDBusMessage::ErrorMessage);
    barrier(*monitor, *spy);

    ASSERT_EQ(spy->count(), 3);
    EXPECT_EQ(postedAt(*spy, 0), (PostedNotification{"ZapZap", "com.rtosta.zapzap", "Ada", "hello"}));
    EXPECT_EQ(postedAt(*spy, 1), (PostedNotification{"WhatsApp", "", "Bob", "hi"}));
}

TEST_F(BusNotificationMonitorTest, HearsTheDesktopsNotificationTool)
{
    const QString tool = QStandardPaths::findExecutable("notify-send");
    if (tool.isEmpty()) GTEST_SKIP() << "notify-send is not installed (tools/setup.sh installs libnotify-bin)";
    QProcess send;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    send.setProcessEnvironment(environment);
    send.start(tool, {"-a", "WhatsApp", "-h", "string:desktop-entry:com.ktechpit.whatsie", "Ada", "hello & bye"});
    ASSERT_TRUE(send.waitForFinished(kWaitMs));
    ASSERT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();
    barrier(*monitor, *spy);

    ASSERT_EQ(spy->count(), 2);
    EXPECT_EQ(postedAt(*spy, 0), (PostedNotification{"WhatsApp", "com.ktechpit.whatsie", "Ada", "hello & bye"}));
}

TEST_F(BusNotificationMonitorTest, DropsNotifyCallsOfAnotherShapeOrWithAMistypedDesktopEntry)
{
    notify(kService, {QString("WhatsApp"), QString("Ada"), QString("hello")});
    notify(kService, {QString("WhatsApp"), 0u, QString(), QString("Ada"), QString("hello"), QStringList(),
                      QVariantMap(), -1, QString("extra")});
    notify(kService, arguments("WhatsApp", "Ada", "hello", {{"desktop-entry", 42}}));
    notify(kService, arguments("WhatsApp", "Ada", "hello", {{"desktop-entry", QStringList{"a"}}}));
    // The same call on another interface or object is no notification either.
    QDBusMessage elsewhere = QDBusMessage::createMethodCall(kService, "/org/example", kInterface, "Notify");
    elsewhere.setArguments(arguments("WhatsApp", "Ada", "hello"));
    client.call(elsewhere, QDBus::Block, kWaitMs);
    barrier(*monitor, *spy);

    EXPECT_EQ(spy->count(), 1) << "only the barrier";
}

TEST_F(BusNotificationMonitorTest, StopEndsDeliveryAndStartListensAgain)
{
    // A second monitor witnesses what the bus sent while the first was stopped.
    BusNotificationMonitor witness(bus.address());
    QSignalSpy witnessed(&witness, &NotificationMonitor::posted);
    witness.start();
    ASSERT_TRUE(waitForState(witness, NotificationMonitor::State::listening));

    notify(kService, arguments("WhatsApp", "Ada", "before"));
    monitor->stop();
    EXPECT_EQ(monitor->state(), NotificationMonitor::State::stopped);
    notify(kService, arguments("WhatsApp", "Ada", "while stopped"));
    barrier(witness, witnessed);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy->count(), 0) << "not even what was on its way when it stopped";

    monitor->start();
    ASSERT_TRUE(waitForState(*monitor, NotificationMonitor::State::listening));
    barrier(*monitor, *spy);
    EXPECT_EQ(spy->count(), 1);
}

// The monitor listens to the bus, not to a server: one that goes and another that takes the
// name later are heard on the connection already open, with nothing tried again or polled.
TEST_F(BusNotificationMonitorTest, AServerThatComesLaterIsHeardOnTheSameConnection)
{
    QSignalSpy changes(monitor.get(), &NotificationMonitor::stateChanged);
    stopDBusMock(server);
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverUniqueName().isEmpty(); }, kWaitMs));
    const DBusMockStart started =
        startDBusMock(server, bus.address(), kService, {"--template", "notification_daemon"}, client);
    ASSERT_TRUE(started.ok()) << started.error.toStdString();
    ASSERT_NE(notify(kService, arguments("WhatsApp", "Ada", "later")).type(), QDBusMessage::ErrorMessage);
    barrier(*monitor, *spy);

    ASSERT_EQ(spy->count(), 2);
    EXPECT_EQ(postedAt(*spy, 0).body, "later");
    EXPECT_EQ(changes.count(), 0) << "never reopened";
    EXPECT_EQ(monitor->state(), NotificationMonitor::State::listening);
}

TEST(BusNotificationMonitorFailures, ABusThatCannotBeReachedOrDropsTheConnectionLeavesItFailed)
{
    QTemporaryDir dir;
    BusNotificationMonitor nowhere("unix:path=" + dir.filePath("no-bus"));
    nowhere.start();
    ASSERT_TRUE(waitForState(nowhere, NotificationMonitor::State::failed));

    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--print-address", "--nofork"});
    if (!daemon.waitForStarted(kWaitMs)) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, kWaitMs));
    const QString address = QString::fromUtf8(daemon.readLine().trimmed());
    BusNotificationMonitor monitor(address);
    monitor.start();
    ASSERT_TRUE(waitForState(monitor, NotificationMonitor::State::listening));
    daemon.kill();
    daemon.waitForFinished(kWaitMs);
    EXPECT_TRUE(waitForState(monitor, NotificationMonitor::State::failed)) << "seen at the next question";
    monitor.start();
    EXPECT_TRUE(waitForState(monitor, NotificationMonitor::State::failed)) << "tried again, still no bus";
}

TEST(BusNotificationMonitorFailures, ABusThatRefusesToMakeItAMonitorLeavesItFailed)
{
    // A bus whose policy keeps its clients from monitoring.
    QTemporaryDir dir;
    QFile config(dir.filePath("bus.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <deny send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Monitoring"/>
  </policy>
</busconfig>
)")
                     .arg(dir.filePath("socket"))
                     .toUtf8());
    config.close();
    QProcess daemon;
    daemon.start("dbus-daemon", {"--config-file=" + config.fileName(), "--print-address", "--nofork"});
    if (!daemon.waitForStarted(kWaitMs)) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, kWaitMs))
        << daemon.readAllStandardError().toStdString();
    BusNotificationMonitor monitor(QString::fromUtf8(daemon.readLine().trimmed()));
    monitor.start();
    EXPECT_TRUE(waitForState(monitor, NotificationMonitor::State::failed));
    daemon.kill();
    daemon.waitForFinished(kWaitMs);
}
