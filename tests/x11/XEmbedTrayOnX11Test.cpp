#include "x11/IslandOnX11.h"

#include "app/MenuBarExtra.h"
#include "platform/linux/DesktopTrays.h"
#include "platform/linux/StatusNotifierTray.h"
#include "platform/x11/X11XEmbedTray.h"
#include "support/DBusMock.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The window Qt made for the tray icon, while there is one.
QWidget* trayIconWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0) return widget;
    }
    return nullptr;
}

// The window `window` is a child of.
xcb_window_t parentOf(X11Connection& x, xcb_window_t window)
{
    const auto tree = X11Connection::reply(xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), window), nullptr));
    return tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether `window` is one of this program's.
bool isOurs(xcb_window_t window)
{
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(), [&](QWindow* w) { return xcb_window_t(w->winId()) == window; });
}

}  // namespace

// A stand-alone XEmbed tray (no status-notifier watcher on the session bus) started after the
// app: the icon is embedded in it, and goes when the tray quits.
TEST(XEmbedTrayOnX11, TheIconIsEmbeddedInATrayStartedLaterAndGoesWithIt)
{
    if (!IslandOnX11::xServer()) GTEST_SKIP() << "no private X server: " << IslandOnX11::xServerError().toStdString();
    if (QGuiApplication::platformName() != u"xcb") GTEST_SKIP() << "Qt does not run on X11";
    const QString trayer = QStandardPaths::findExecutable("trayer");
    if (trayer.isEmpty()) GTEST_SKIP() << "trayer is not installed (tools/setup.sh installs it)";
    // Qt asks the session bus for a status-notifier watcher before it takes the XEmbed tray: a
    // bus of the test's own, with none.
    PrivateSessionBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    const QByteArray display = IslandOnX11::xServer()->displayName();
    X11Connection probe(display);
    ASSERT_TRUE(probe.isOpen());
    AppModelHarness harness;
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "xembed-tray-client");
    auto trays = std::make_unique<DesktopTrays>(std::make_unique<StatusNotifierTray>(client),
                                                std::make_unique<X11XEmbedTray>(display));
    {
        MenuBarExtra extra(harness.model, std::move(trays));
        EXPECT_FALSE(extra.isShown());
        EXPECT_FALSE(harness.model.hasPanelMenu());

        QProcess tray;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromLatin1(display));
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        tray.setProcessEnvironment(environment);
        tray.start(trayer, {});
        ASSERT_TRUE(tray.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return extra.isShown(); }, 10'000)) << "the tray's selection was followed";
        EXPECT_TRUE(harness.model.hasPanelMenu());
        QWidget* icon = trayIconWindow();
        ASSERT_NE(icon, nullptr) << "Qt took the XEmbed tray";
        const xcb_window_t iconWindow = xcb_window_t(icon->winId());
        ASSERT_TRUE(QTest::qWaitFor([&] { return parentOf(probe, iconWindow) != probe.root(); }, 10'000))
            << "the tray embedded the icon";
        EXPECT_FALSE(isOurs(parentOf(probe, iconWindow))) << "in a window of the tray's";

        // A status-notifier watcher starts, its host not yet registered: the XEmbed tray is
        // passed over (such a tray is often the watcher's own bridge) and the island's menu
        // carries the commands; the watcher quits, and the icon is embedded again.
        QProcess watcher;
        const DBusMockStart started =
            startDBusMock(watcher, bus.address(), QString::fromLatin1(StatusNotifierTray::watcherService),
                          {"--template", QStringLiteral(LUMEVA_DBUSMOCK_TEMPLATES "/status_notifier_watcher.py"), "-p",
                           R"({"host": false})"},
                          client);
        if (!started.missing) {
            ASSERT_TRUE(started.ok()) << started.error.toStdString();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !extra.isShown(); }, 10'000));
            EXPECT_FALSE(harness.model.hasPanelMenu());
            ASSERT_TRUE(stopDBusMock(watcher));
            ASSERT_TRUE(QTest::qWaitFor([&] { return extra.isShown(); }, 10'000));
            QWidget* again = trayIconWindow();
            ASSERT_NE(again, nullptr);
            const xcb_window_t againWindow = xcb_window_t(again->winId());
            ASSERT_TRUE(QTest::qWaitFor([&] { return parentOf(probe, againWindow) != probe.root(); }, 10'000))
                << "embedded again";
        }

        tray.terminate();
        ASSERT_TRUE(tray.waitForFinished(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !extra.isShown(); }, 10'000));
        EXPECT_FALSE(harness.model.hasPanelMenu()) << "the island's menu carries the commands again";
        EXPECT_EQ(trayIconWindow(), nullptr);
    }
    QDBusConnection::disconnectFromBus("xembed-tray-client");
}
