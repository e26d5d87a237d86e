#include "sensing/BluetoothBatteryReader.h"
#include "sensing/BluetoothConnectionMonitor.h"

#include "foundation/VirtualScheduler.h"
#include "platform/BluetoothDevices.h"
#include "platform/linux/BlueZDevices.h"
#include "support/DBusMock.h"
#include "support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include <vector>

namespace {

constexpr auto kBlueZ = "org.bluez";
constexpr auto kAirPods = "AA:BB:CC:DD:EE:01";
constexpr auto kSpeaker = "AA:BB:CC:DD:EE:02";
constexpr auto kMouse = "AA:BB:CC:DD:EE:03";

void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString devicePath(const char* address)
{
    return "/org/bluez/hci0/dev_" + QString::fromLatin1(address).replace(':', '_');
}

// BlueZ as python-dbusmock plays it, on a private bus that stands in for the system bus, with
// the connection monitor and the battery reader on BlueZDevices.
class BluetoothBlueZTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning()) GTEST_SKIP() << bus.error().toStdString();
        system = QDBusConnection::connectToBus(bus.address(), "bluetooth-system");
        ASSERT_TRUE(system.isConnected());
        startMock();
    }
    void startMock()
    {
        const DBusMockStart started = startDBusMock(mock, bus.address(), kBlueZ, {"--system", "-t", "bluez5"}, system);
        if (started.missing) GTEST_SKIP() << started.error.toStdString();
        ASSERT_TRUE(started.ok()) << started.error.toStdString();
        call("/", "org.bluez.Mock", "AddAdapter", {"hci0", "laptop"});
    }
    void TearDown() override
    {
        monitor.reset();
        devices.reset();
        QDBusConnection::disconnectFromBus("bluetooth-system");
        stopDBusMock(mock);
    }

    void call(const QString& path, const char* interface, const char* method, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kBlueZ, path, interface, method);
        message.setArguments(arguments);
        const QDBusMessage reply = system.call(message);
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }
    void addDevice(const char* address, const char* alias)
    {
        call("/", "org.bluez.Mock", "AddDevice", {"hci0", address, alias});
    }
    void connectDevice(const char* address, bool connected)
    {
        call("/", "org.bluez.Mock", connected ? "ConnectDevice" : "DisconnectDevice", {"hci0", address});
    }
    // The battery BlueZ adds to a device once its profile reports one.
    void addBattery(const char* address, uchar percent)
    {
        call(devicePath(address), "org.freedesktop.DBus.Mock", "AddProperties",
             {"org.bluez.Battery1", QVariantMap{{"Percentage", QVariant::fromValue(percent)}}});
    }

    // Starts watching and waits until the devices BlueZ lists are taken in.
    void startMonitor()
    {
        devices = std::make_unique<BlueZDevices>(system);
        monitor = std::make_unique<BluetoothConnectionMonitor>(
            devices.get(), [this](const DeviceConnectionSnapshot& event) { events.push_back(event); });
        monitor->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return devices->isFollowing(); }, 5000));
    }

    bool waitForEvents(std::size_t count)
    {
        return QTest::qWaitFor([&] { return events.size() >= count; }, 5000);
    }

    std::optional<DeviceBatteryDetails> readBattery(const char* name)
    {
        VirtualScheduler scheduler;
        BlueZBatteryReader reader(scheduler, *devices);
        bool answered = false;
        std::optional<DeviceBatteryDetails> answer;
        reader.fetch(QString::fromLatin1(name), [&](std::optional<DeviceBatteryDetails> details) {
            answered = true;
            answer = details;
        });
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                scheduler.runPending();
                return answered;
            },
            5000));
        return answer;
    }

    PrivateSessionBus bus;
    QProcess mock;
    QDBusConnection system{QString()};
    std::unique_ptr<BlueZDevices> devices;
    std::unique_ptr<BluetoothConnectionMonitor> monitor;
    std::vector<DeviceConnectionSnapshot> events;
};

}  // namespace

TEST_F(BluetoothBlueZTest, AnnouncesRecognisedAccessoriesConnectingAfterStartAndReadsTheirBattery)
{
    addDevice(kMouse, "Travel Mouse");
    connectDevice(kMouse, true);
    addDevice(kAirPods, "AirPods Pro");
    addDevice(kSpeaker, "Kitchen Speaker");
    startMonitor();

    connectDevice(kSpeaker, true);
    connectDevice(kAirPods, true);
    ASSERT_TRUE(waitForEvents(1));
    connectDevice(kSpeaker, false);
    connectDevice(kMouse, false);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(events, (std::vector<DeviceConnectionSnapshot>{{"AirPods Pro", true, "airpods.pro"},
                                                             {"Travel Mouse", false, "computermouse.fill"}}))
        << "the mouse connected before start and the speaker are never announced";

    EXPECT_EQ(readBattery("AirPods Pro"), std::nullopt) << "no battery reported yet";
    // Its Modalias names its maker's product, which picks its clip, before any battery.
    call(devicePath(kAirPods), "org.freedesktop.DBus.Mock", "UpdateProperties",
         {"org.bluez.Device1", QVariantMap{{"Modalias", "bluetooth:v004Cp200Ed0100"}}});
    EXPECT_EQ(readBattery("AirPods Pro"), (DeviceBatteryDetails{{}, {}, {}, {}, 0x200E}));
    addBattery(kAirPods, 80);
    const std::optional<DeviceBatteryDetails> battery = readBattery("AirPods Pro");
    ASSERT_EQ(battery, (DeviceBatteryDetails{{}, {}, {}, 80, 0x200E}));
    EXPECT_DOUBLE_EQ(battery->ringFraction().value(), 0.8);
    addBattery(kMouse, 40);
    EXPECT_EQ(readBattery("Travel Mouse"), std::nullopt) << "a disconnected device gives none";

    // Removed while connected: a disconnection.
    call("/org/bluez/hci0", "org.bluez.Adapter1", "RemoveDevice",
         {QVariant::fromValue(QDBusObjectPath(devicePath(kAirPods)))});
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(events.back(), (DeviceConnectionSnapshot{"AirPods Pro", false, "airpods.pro"}));
}

TEST_F(BluetoothBlueZTest, SignalsFromAnyoneButBlueZAndValuesOfTheWrongTypeAreIgnored)
{
    addDevice(kAirPods, "AirPods Pro");
    connectDevice(kAirPods, true);
    addDevice(kMouse, "Travel Mouse");
    startMonitor();

    // Anyone on the bus can send BlueZ's signals; only the owner of its name counts.
    qDBusRegisterMetaType<BlueZInterfaces>();
    QDBusConnection stranger = QDBusConnection::connectToBus(bus.address(), "stranger");
    QDBusMessage disconnect =
        QDBusMessage::createSignal(devicePath(kAirPods), "org.freedesktop.DBus.Properties", "PropertiesChanged");
    disconnect << QString("org.bluez.Device1") << QVariantMap{{"Connected", false}} << QStringList();
    ASSERT_TRUE(stranger.send(disconnect));
    QDBusMessage added = QDBusMessage::createSignal("/", "org.freedesktop.DBus.ObjectManager", "InterfacesAdded");
    added << QVariant::fromValue(QDBusObjectPath("/org/bluez/hci0/dev_FORGED"))
          << QVariant::fromValue(
                 BlueZInterfaces{{"org.bluez.Device1", {{"Alias", "Evil Keyboard"}, {"Connected", false}}}});
    ASSERT_TRUE(stranger.send(added));
    QDBusMessage connected = QDBusMessage::createSignal("/org/bluez/hci0/dev_FORGED", "org.freedesktop.DBus.Properties",
                                                        "PropertiesChanged");
    connected << QString("org.bluez.Device1") << QVariantMap{{"Connected", true}} << QStringList();
    ASSERT_TRUE(stranger.send(connected));
    settle(300);
    QDBusConnection::disconnectFromBus("stranger");

    // BlueZ itself sending a Connected that is no boolean disconnects nothing.
    const QVariantList wrongType{
        QVariant::fromValue(QDBusVariant(QString("org.bluez.Device1"))),
        QVariant::fromValue(QDBusVariant(QVariant::fromValue(QVariantMap{{"Connected", QString("no")}}))),
        QVariant::fromValue(QDBusVariant(QStringList()))};
    call(devicePath(kAirPods), "org.freedesktop.DBus.Mock", "EmitSignal",
         {"org.freedesktop.DBus.Properties", "PropertiesChanged", "sa{sv}as", QVariant::fromValue(wrongType)});

    connectDevice(kMouse, true);
    ASSERT_TRUE(waitForEvents(1));
    settle(100);
    EXPECT_EQ(events, (std::vector<DeviceConnectionSnapshot>{{"Travel Mouse", true, "computermouse.fill"}}));
}

TEST_F(BluetoothBlueZTest, ARestartedDaemonIsReadAfreshWithoutNewsAndThenFollowed)
{
    addDevice(kAirPods, "AirPods Pro");
    connectDevice(kAirPods, true);
    startMonitor();

    ASSERT_TRUE(stopDBusMock(mock));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !devices->isFollowing(); }, 5000));

    startMock();
    if (IsSkipped()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return devices->isFollowing(); }, 5000));
    EXPECT_TRUE(events.empty()) << "the daemon going away disconnects nothing the user did";

    addDevice(kAirPods, "AirPods Pro");
    connectDevice(kAirPods, true);
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(events, (std::vector<DeviceConnectionSnapshot>{{"AirPods Pro", true, "airpods.pro"}}));
}
