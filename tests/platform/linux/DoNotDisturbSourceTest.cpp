#include "platform/DoNotDisturbSource.h"
#include "platform/linux/DesktopDoNotDisturb.h"

#include "platform/linux/GnomeBannersSource.h"
#include "platform/linux/NotificationsInhibitedSource.h"
#include "support/DBusMock.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kInterface = "org.freedesktop.Notifications";
constexpr auto kPropertiesInterface = "org.freedesktop.DBus.Properties";

// Counts the log lines of the Do Not Disturb category while alive.
class DoNotDisturbLog {
public:
    DoNotDisturbLog()
    {
        lines() = 0;
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString&) {
            if (QByteArrayView(context.category) == "com.ardwent.halvern.donotdisturb") ++lines();
        });
    }
    ~DoNotDisturbLog() { qInstallMessageHandler(previous_); }
    static int& lines()
    {
        static int count = 0;
        return count;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

// Counts the signals it is connected to.
class SignalCounter : public QObject {
    Q_OBJECT
public:
    explicit SignalCounter(int& count)
        : count_(count)
    {
    }
public slots:
    void count() { ++count_; }

private:
    int& count_;
};

// GSettings with its keyfile backend in a folder of the test's own, so `gsettings` run as a child
// and this process share one settings file. The backend is chosen once per process, so the
// folder stays for the process's life.
void useKeyfileSettings()
{
    static QTemporaryDir config;
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
}

// A notification server as python-dbusmock plays it, on a private session bus. The source under
// test listens on `listener`; the test speaks, and forges, on a connection of its own.
class NotificationsInhibitedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
        listener = QDBusConnection::connectToBus(bus.address(), "dnd-listener");
        other = QDBusConnection::connectToBus(bus.address(), "dnd-other");
        ASSERT_TRUE(listener.isConnected() && other.isConnected());
        startServer(server);
    }
    void TearDown() override
    {
        source.reset();
        QDBusConnection::disconnectFromBus("dnd-listener");
        QDBusConnection::disconnectFromBus("dnd-other");
        stopDBusMock(server);
        stopDBusMock(secondServer);
    }

    void startServer(QProcess& process, const QString& templateName = "notification_daemon")
    {
        const DBusMockStart started =
            startDBusMock(process, bus.address(), kService, {"--template", templateName}, other);
        if (started.missing) GTEST_SKIP() << started.error.toStdString();
        ASSERT_TRUE(started.ok()) << started.error.toStdString();
    }
    bool ownedByAnyone() { return other.interface()->isServiceRegistered(kService).value(); }

    QDBusMessage call(const char* interface, const char* method, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        message.setArguments(arguments);
        return other.call(message);
    }
    // Gives the server an `Inhibited` of `value`'s type, as a desktop that offers the switch has.
    void addInhibited(const QVariant& value)
    {
        const QDBusMessage reply =
            call("org.freedesktop.DBus.Mock", "AddProperty",
                 {QString(kInterface), QString("Inhibited"), QVariant::fromValue(QDBusVariant(value))});
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }
    // Sets it as the server would, with its PropertiesChanged, and waits until the listener's
    // connection has seen that signal: whatever reached the source before has been handled.
    void setInhibited(const QVariant& value)
    {
        const int seen = serverSignals;
        const QDBusMessage reply =
            call(kPropertiesInterface, "Set",
                 {QString(kInterface), QString("Inhibited"), QVariant::fromValue(QDBusVariant(value))});
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return serverSignals > seen; }, 5000));
    }

    void startSource()
    {
        ASSERT_TRUE(
            listener.connect(kService, kPath, kPropertiesInterface, "PropertiesChanged", &counter, SLOT(count())));
        source = std::make_unique<NotificationsInhibitedSource>(listener);
        changes = std::make_unique<QSignalSpy>(source.get(), &DoNotDisturbSource::changed);
        ASSERT_TRUE(source->watch());
    }

    PrivateSessionBus bus;
    QDBusConnection listener{QString()};
    QDBusConnection other{QString()};
    QProcess server;
    QProcess secondServer;
    int serverSignals = 0;
    SignalCounter counter{serverSignals};
    std::unique_ptr<NotificationsInhibitedSource> source;
    std::unique_ptr<QSignalSpy> changes;
};

}  // namespace

TEST_F(NotificationsInhibitedTest, StartsFromTheServersStateAndReportsEachChangeOnce)
{
    addInhibited(true);
    EXPECT_EQ(NotificationsInhibitedSource::read(listener), true);
    startSource();
    EXPECT_TRUE(source->isOn());
    EXPECT_EQ(changes->count(), 0);

    setInhibited(false);
    EXPECT_FALSE(source->isOn());
    EXPECT_EQ(changes->count(), 1);
    setInhibited(false);
    EXPECT_EQ(changes->count(), 1) << "the same state again is no change";
    setInhibited(true);
    EXPECT_TRUE(source->isOn());
    EXPECT_EQ(changes->count(), 2);

    source->unwatch();
    setInhibited(false);
    EXPECT_EQ(changes->count(), 2) << "nothing is heard once unwatched";
}

TEST_F(NotificationsInhibitedTest, IgnoresSignalsFromOthersAndValuesOfAnotherType)
{
    addInhibited(false);
    startSource();

    // Another program on the bus claims the server switched Do Not Disturb on.
    QDBusMessage forged = QDBusMessage::createSignal(kPath, kPropertiesInterface, "PropertiesChanged");
    forged << QString(kInterface) << QVariantMap{{"Inhibited", true}} << QStringList();
    ASSERT_TRUE(other.send(forged));
    ASSERT_TRUE(ownedByAnyone());  // a round trip: the forged signal went out before what follows
    setInhibited(false);
    EXPECT_FALSE(source->isOn());
    EXPECT_EQ(changes->count(), 0);

    setInhibited(QStringLiteral("yes"));
    setInhibited(1);
    EXPECT_FALSE(source->isOn());
    EXPECT_EQ(changes->count(), 0);

    setInhibited(true);
    EXPECT_TRUE(source->isOn());
    EXPECT_EQ(changes->count(), 1);
}

TEST_F(NotificationsInhibitedTest, CreateTakesTheServersSwitchFirstThenGnomeSettingsElseNothingLoggedOnce)
{
    useKeyfileSettings();
    // The server has no `Inhibited` yet, as on GNOME, whose shell owns the notification name.
    EXPECT_FALSE(NotificationsInhibitedSource::read(listener));
    {
        DoNotDisturbLog log;
        const std::unique_ptr<DoNotDisturbSource> none = desktopDoNotDisturb(listener, "XFCE");
        EXPECT_FALSE(none->isAvailable());
        EXPECT_FALSE(none->watch());
        EXPECT_FALSE(none->isOn());
        EXPECT_EQ(DoNotDisturbLog::lines(), 1);
    }
    for (const char* desktop : {"GNOME", "ubuntu:GNOME", "GNOME-Classic:GNOME"}) {
        SCOPED_TRACE(desktop);
        const std::unique_ptr<DoNotDisturbSource> gnome = desktopDoNotDisturb(listener, desktop);
        EXPECT_NE(dynamic_cast<GnomeBannersSource*>(gnome.get()), nullptr);
    }
    {
        DoNotDisturbLog log;
        const std::unique_ptr<DoNotDisturbSource> none =
            desktopDoNotDisturb(QDBusConnection(QStringLiteral("no such bus")), "KDE");
        EXPECT_FALSE(none->isAvailable());
        EXPECT_EQ(DoNotDisturbLog::lines(), 1) << "no bus at all";
    }

    addInhibited(false);
    for (const char* desktop : {"KDE", "GNOME"}) {
        SCOPED_TRACE(desktop);
        const std::unique_ptr<DoNotDisturbSource> server = desktopDoNotDisturb(listener, desktop);
        EXPECT_NE(dynamic_cast<NotificationsInhibitedSource*>(server.get()), nullptr);
    }
}

TEST_F(NotificationsInhibitedTest, TheAppsSourceChoosesOnlyWhenFirstWatchedAndPassesChangesOn)
{
    ASSERT_TRUE(listener.connect(kService, kPath, kPropertiesInterface, "PropertiesChanged", &counter, SLOT(count())));
    addInhibited(true);
    int choices = 0;
    DeferredDoNotDisturbSource deferred([&] {
        ++choices;
        return desktopDoNotDisturb(listener, "KDE");
    });
    QSignalSpy deferredChanges(&deferred, &DoNotDisturbSource::changed);
    EXPECT_EQ(choices, 0) << "nothing is asked of the bus before the source is used";
    EXPECT_FALSE(deferred.isAvailable());
    EXPECT_FALSE(deferred.isOn());

    ASSERT_TRUE(deferred.watch());
    EXPECT_EQ(choices, 1);
    EXPECT_TRUE(deferred.isAvailable());
    EXPECT_TRUE(deferred.isOn());
    setInhibited(false);
    EXPECT_FALSE(deferred.isOn());
    EXPECT_EQ(deferredChanges.count(), 1);

    deferred.unwatch();
    ASSERT_TRUE(deferred.watch());
    EXPECT_EQ(choices, 1) << "chosen once";

    DeferredDoNotDisturbSource none([] { return std::unique_ptr<DoNotDisturbSource>(); });
    EXPECT_FALSE(none.watch());
    EXPECT_FALSE(none.isAvailable());
    none.unwatch();
}

TEST_F(NotificationsInhibitedTest, ARestartedServerIsReadAgain)
{
    addInhibited(false);
    startSource();
    ASSERT_TRUE(stopDBusMock(server));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ownedByAnyone(); }, 5000));

    // The server comes back with Do Not Disturb already on.
    QTemporaryDir folder;
    const QString restarted = folder.filePath("restarted_notifications.py");
    QFile file(restarted);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "BUS_NAME = 'org.freedesktop.Notifications'\n"
        "MAIN_OBJ = '/org/freedesktop/Notifications'\n"
        "MAIN_IFACE = 'org.freedesktop.Notifications'\n"
        "SYSTEM_BUS = False\n"
        "def load(mock, parameters):\n"
        "    mock.AddProperties(MAIN_IFACE, {'Inhibited': True})\n");
    file.close();
    startServer(secondServer, restarted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes->count() >= 1; }, 5000));
    EXPECT_TRUE(source->isOn());

    setInhibited(false);
    EXPECT_FALSE(source->isOn());
    EXPECT_EQ(changes->count(), 2);
}

// GNOME's switch: the notification banners setting, changed by another process through the
// settings backend and reported through GLib's main loop, which Qt's event loop runs.
TEST(GnomeBannersSource, FollowsTheBannerSettingChangedByAnotherProcess)
{
    useKeyfileSettings();
    const std::unique_ptr<GnomeBannersSource> source = GnomeBannersSource::create();
    ASSERT_NE(source, nullptr) << "the desktop schemas (gsettings-desktop-schemas) are not installed";
    QSignalSpy changes(source.get(), &DoNotDisturbSource::changed);
    ASSERT_TRUE(source->watch());
    EXPECT_FALSE(source->isOn()) << "banners are shown by default";

    const auto setBanners = [](const char* value) {
        QProcess gsettings;
        gsettings.start("gsettings", {"set", "org.gnome.desktop.notifications", "show-banners", value});
        ASSERT_TRUE(gsettings.waitForFinished(10000));
        ASSERT_EQ(gsettings.exitCode(), 0) << gsettings.readAllStandardError().toStdString();
    };
    setBanners("false");
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() >= 1; }, 5000));
    EXPECT_TRUE(source->isOn());
    setBanners("true");
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() >= 2; }, 5000));
    EXPECT_FALSE(source->isOn());
    EXPECT_EQ(changes.count(), 2);

    source->unwatch();
    setBanners("false");
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 2);
}

#include "DoNotDisturbSourceTest.moc"
