#include "platform/DesktopShell.h"
#include "platform/linux/LinuxDesktopShell.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QTest>

namespace {

// A file manager on the test's bus that notes what it was asked to show.
class FakeFileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown.append(uris); }
};

class DesktopShellRevealTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
        client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("reveal-client"));
        server = QDBusConnection::connectToBus(bus.address(), QStringLiteral("reveal-server"));
        ASSERT_TRUE(client.isConnected() && server.isConnected());
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("reveal-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("reveal-server"));
    }

    PrivateSessionBus bus;
    QDBusConnection client{QString()};
    QDBusConnection server{QString()};
};

TEST_F(DesktopShellRevealTest, TheFileManagerShowsTheFilesElseTheirFoldersOpen)
{
    const QList<QUrl> files{QUrl::fromLocalFile("/tmp/a b/one.png"), QUrl::fromLocalFile("/tmp/a b/two.png"),
                            QUrl::fromLocalFile("/var/three.txt")};
    LinuxDesktopShell shell(client);
    QList<QUrl> opened;
    shell.openFolder = [&](const QUrl& folder) { opened.append(folder); };

    // No file manager on the bus: each folder opens once, in order.
    shell.revealFiles(files);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() >= 2; }, 5000));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile("/tmp/a b"), QUrl::fromLocalFile("/var")}));

    FakeFileManager manager;
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                      QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    opened.clear();
    shell.revealFiles(files);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown.isEmpty(); }, 5000));
    EXPECT_EQ(manager.shown.first(),
              (QStringList{"file:///tmp/a%20b/one.png", "file:///tmp/a%20b/two.png", "file:///var/three.txt"}));
    QTest::qWait(50);  // the answer reaches the shell: nothing more opens
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace

#include "DesktopShellRevealTest.moc"
