#include "x11/IslandOnX11.h"

#include "app/MenuBarExtra.h"
#include "platform/linux/DBusCalls.h"
#include "platform/linux/StatusNotifierTray.h"
#include "support/DBusMock.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QTest>

namespace {

constexpr auto kWatcherPath = "/StatusNotifierWatcher";

// A panel's status-notifier watcher with its host (python3-dbusmock, which logs every item that
// registers) on the test's own session bus; false when dbusmock is not installed.
bool startWatcher(QProcess& watcher, const PrivateSessionBus& bus, const QDBusConnection& client)
{
    const DBusMockStart started =
        startDBusMock(watcher, bus.address(), QString::fromLatin1(StatusNotifierTray::watcherService),
                      {"--template", QStringLiteral(LUMEVA_DBUSMOCK_TEMPLATES "/status_notifier_watcher.py")}, client);
    if (started.missing) return false;
    EXPECT_TRUE(started.ok()) << started.error.toStdString();
    return started.ok();
}

}  // namespace

// The capsule as a status-notifier host finds it: Qt's own item, made once the watcher has its
// host, registers with the watcher once, and once with a watcher started afresh (a panel that
// restarts); its object answers on the bus under the name it registered.
TEST(StatusNotifierItemOnX11, TheIconRegistersOnceWithEachWatcher)
{
    if (!IslandOnX11::xServer()) GTEST_SKIP() << "no private X server: " << IslandOnX11::xServerError().toStdString();
    if (QGuiApplication::platformName() != u"xcb") GTEST_SKIP() << "Qt does not run on X11";
    PrivateSessionBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
    // Qt's tray reaches the watcher over the session bus: the test's own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    AppModelHarness harness;
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "status-notifier-item-client");
    const QString service = QString::fromLatin1(StatusNotifierTray::watcherService);
    const auto registrations = [&] {
        return mockMethodCalls(client, service, QString::fromLatin1(kWatcherPath), "RegisterStatusNotifierItem");
    };
    {
        QProcess watcher;
        if (!startWatcher(watcher, bus, client)) GTEST_SKIP() << "python3-dbusmock is not installed";
        auto tray = std::make_unique<StatusNotifierTray>(client);
        const StatusNotifierTray& watch = *tray;
        MenuBarExtra extra(harness.model, std::move(tray));

        for (const char* round : {"first watcher", "watcher started afresh"}) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return extra.isShown() && !watch.isAsking(); }, 10'000)) << round;
            ASSERT_TRUE(QTest::qWaitFor([&] { return !registrations().isEmpty(); }, 10'000)) << round;
            QCoreApplication::processEvents();
            const QList<QVariantList> calls = registrations();
            ASSERT_EQ(calls.size(), 1) << round;
            // The item answers where it said it is (asked without blocking: it is this process's).
            const QString item = calls.first().value(0).toString();
            QDBusPendingCall pending = client.asyncCall(dbus::propertyGet(item, QStringLiteral("/StatusNotifierItem"),
                                                                          QStringLiteral("org.kde.StatusNotifierItem"),
                                                                          QStringLiteral("Status")));
            ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 10'000)) << round;
            const QDBusMessage reply = pending.reply();
            const std::optional<QVariant> status = dbus::propertyValue(reply);
            ASSERT_TRUE(status) << round << ": " << reply.errorMessage().toStdString();
            EXPECT_EQ(status->toString(), "Active") << round;

            if (QByteArray(round) == "first watcher") {
                ASSERT_TRUE(stopDBusMock(watcher));
                ASSERT_TRUE(QTest::qWaitFor([&] { return !extra.isShown(); }, 10'000));
                ASSERT_TRUE(startWatcher(watcher, bus, client));
            }
        }
        ASSERT_TRUE(stopDBusMock(watcher));
    }
    QDBusConnection::disconnectFromBus("status-notifier-item-client");
}
