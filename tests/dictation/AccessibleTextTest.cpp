// Dictated text set into another program's line edit through the accessibility bus, on a
// private session bus with its own accessibility bus and X server.
#include "dictation/TextInserter.h"
#include "platform/AccessibleText.h"
#include "platform/TextTyping.h"
#include "platform/fakes/FakeTextTyping.h"
#include "support/PrivateSessionBus.h"
#include "support/PrivateXServer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

TEST(AccessibleText, PutsTextIntoAnotherProgramsFieldWithoutKeys)
{
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (!QFileInfo(launcher).isExecutable())
        GTEST_SKIP() << "at-spi2-core is not installed (tools/setup.sh installs it)";
    PrivateXServer server;
    if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
    PrivateSessionBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no private session bus: " << bus.error().toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    environment.insert("DISPLAY", QString::fromLatin1(server.displayName()));
    QProcess busLauncher;
    busLauncher.setProcessEnvironment(environment);
    busLauncher.start(launcher, {"--launch-immediately"});
    ASSERT_TRUE(busLauncher.waitForStarted());

    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QProcess window;
    window.setProcessEnvironment(environment);
    QList<QByteArray> lines;
    QObject::connect(&window, &QProcess::readyReadStandardOutput, [&] {
        while (window.canReadLine()) lines.append(window.readLine().trimmed());
    });
    window.start(LUMEVA_LINE_EDIT_WINDOW, QStringList());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines.contains("ready"); }, 15000));

    auto* typing = new FakeTextTyping;
    std::unique_ptr<AccessibleText> accessible = AccessibleText::create();
    TextInserter inserter(std::unique_ptr<TextTyping>(typing), std::move(accessible));
    // Not following the focus, every ask searches the desktop: the window's program shows up
    // once it has joined the accessibility bus. Following starts with one search of its own.
    std::optional<QString> app;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (app = inserter.insertionTargetAppName()).has_value(); }, 10000));
    EXPECT_EQ(*app, "line_edit_window");
    inserter.setFollowingFocus(true);
    EXPECT_EQ(inserter.insertionTargetAppName(), std::optional<QString>("line_edit_window"));

    const QString greeting = QString::fromUtf8("héllo 😀 from the bus");
    ASSERT_TRUE(inserter.insert(greeting));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lines.contains("text " + greeting.toUtf8().toHex()); }, 10000))
        << QString::fromUtf8(QByteArray::fromHex(lines.last().mid(5))).toStdString();
    EXPECT_TRUE(typing->typed.isEmpty());  // not a single key
    inserter.setFollowingFocus(false);

    window.closeWriteChannel();
    window.waitForFinished(3000);
    busLauncher.terminate();
    busLauncher.waitForFinished(3000);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
