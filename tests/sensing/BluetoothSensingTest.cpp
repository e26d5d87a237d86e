#include "sensing/BluetoothBatteryReader.h"
#include "sensing/BluetoothConnectionMonitor.h"

#include "foundation/VirtualScheduler.h"
#include "platform/BluetoothDevices.h"
#include "platform/fakes/FakeBluetoothDevices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

BluetoothDevice device(const QString& name, bool connected, std::optional<int> battery = std::nullopt)
{
    return {"/org/bluez/hci0/dev_" + QString(name).replace(' ', '_'), name, connected, battery};
}

}  // namespace

TEST(BluetoothConnectionMonitor, NamesGiveTheFirstMatchingSymbolAndUnknownDevicesNone)
{
    const struct {
        const char* name;
        const char* symbol;  // nullptr: not recognised
    } cases[] = {
        {"AirPods Max", "airpods.max"},
        {"Ann's AirPod Max", "airpods.max"},
        {"AirPods Pro", "airpods.pro"},
        {"AirPod Pro", "airpods.pro"},
        {"AirPods", "airpods"},
        {"Beats Fit Pro", "beats.fitpro"},
        {"Beats Solo Buds", "beats.solobuds"},
        {"Beats Studio Pro", "beats.headphones"},
        {"Powerbeats Pro", "beats.powerbeatspro"},
        {"Studio Buds", "beats.studiobuds"},
        {"Sport Buds 2", "earbuds"},
        {"Galaxy EARBUDS", "earbuds"},
        {"WH-1000 Headphones", "headphones"},
        {"Office Headset", "headphones"},
        {"Travel Mouse", "computermouse.fill"},
        {"Wireless Keyboard", "keyboard.fill"},
        {"Wireless Controller", "gamecontroller.fill"},
        {"Kitchen Speaker", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> symbol = BluetoothConnectionMonitor::symbol(QString::fromUtf8(c.name));
        if (c.symbol) {
            EXPECT_EQ(symbol, QString::fromLatin1(c.symbol));
        } else {
            EXPECT_EQ(symbol, std::nullopt);
        }
    }
}

TEST(BluetoothConnectionMonitor, ReportsRecognisedDevicesWhileRunningUnderTheirTrimmedNames)
{
    FakeBluetoothDevices devices;
    std::vector<DeviceConnectionSnapshot> events;
    BluetoothConnectionMonitor monitor(&devices, [&](const DeviceConnectionSnapshot& e) { events.push_back(e); });

    devices.watching = true;  // as if watched by someone else: the monitor hears nothing before start
    devices.report(device("AirPods Pro", true));
    EXPECT_TRUE(events.empty());

    monitor.start();
    monitor.start();  // a second start adds no second hearing
    ASSERT_TRUE(devices.watching);
    devices.report(device("  AirPods Pro\n", true));
    devices.report(device("Kitchen Speaker", true));
    devices.report(device("   ", true));  // "Bluetooth device": recognised by nothing
    devices.report(device("Kitchen Speaker", false));
    devices.report(device("Travel Mouse", false));
    EXPECT_EQ(events, (std::vector<DeviceConnectionSnapshot>{{"AirPods Pro", true, "airpods.pro"},
                                                             {"Travel Mouse", false, "computermouse.fill"}}));

    monitor.stop();
    EXPECT_FALSE(devices.watching);
    devices.watching = true;
    devices.report(device("AirPods Pro", false));
    EXPECT_EQ(events.size(), 2u) << "nothing after stop";

    monitor.start();
    devices.report(device("AirPods Pro", false));
    EXPECT_EQ(events.size(), 3u) << "a start after stop hears again";
}

TEST(BluetoothConnectionMonitor, WithoutDevicesItRunsAndReportsNothing)
{
    BluetoothConnectionMonitor monitor(nullptr, [](const DeviceConnectionSnapshot&) { FAIL(); });
    monitor.start();
    EXPECT_TRUE(monitor.isRunning());
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
}

TEST(BlueZBatteryReader, TheConnectedDeviceOfThatNameGivesItsOneBatteryOnALaterTurn)
{
    const struct {
        const char* why;
        const char* wanted;
        QList<BluetoothDevice> devices;
        std::optional<int> single;
    } cases[] = {
        {"same name, any case", "airpods pro", {device("AirPods Pro", true, 80)}, 80},
        {"a long wanted name found inside a longer one", "Studio Buds", {device("Office Studio Buds", true, 55)}, 55},
        {"a short wanted name must equal", "Buds", {device("Office Buds", true, 55)}, std::nullopt},
        {"a short wanted name that equals", "Buds", {device("Office Buds", true, 55), device("buds", true, 40)}, 40},
        {"a disconnected device is no answer",
         "AirPods Pro",
         {device("AirPods Pro", false, 30), device("AirPods Pro", true, 70)},
         70},
        {"no battery reported", "AirPods Pro", {device("AirPods Pro", true)}, std::nullopt},
        {"no such device", "AirPods Pro", {device("Travel Mouse", true, 90)}, std::nullopt},
        {"nothing listed", "AirPods Pro", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        VirtualScheduler scheduler;
        FakeBluetoothDevices devices;
        devices.devices = c.devices;
        BlueZBatteryReader reader(scheduler, devices);
        std::vector<std::optional<DeviceBatteryDetails>> answers;
        reader.fetch(QString::fromLatin1(c.wanted),
                     [&](std::optional<DeviceBatteryDetails> d) { answers.push_back(d); });
        EXPECT_TRUE(answers.empty()) << "answered at once";
        scheduler.runPending();
        ASSERT_EQ(answers.size(), 1u);
        if (c.single) {
            EXPECT_EQ(answers[0], (DeviceBatteryDetails{{}, {}, {}, c.single, {}}));
            EXPECT_DOUBLE_EQ(answers[0]->ringFraction().value(), *c.single / 100.0);
        } else {
            EXPECT_EQ(answers[0], std::nullopt);
        }
    }
}
