#include "platform/BlueZObject.h"

#include <gtest/gtest.h>

namespace {

constexpr auto kPath = "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF";

// AirPods as BlueZ lists them: connected, with their battery.
BlueZInterfaces airPods()
{
    return {{"org.freedesktop.DBus.Introspectable", {}},
            {"org.bluez.Device1",
             {{"Address", "AA:BB:CC:DD:EE:FF"},
              {"Name", "AirPods"},
              {"Alias", "Ann's AirPods Pro"},
              {"Connected", true},
              {"Paired", true}}},
            {"org.bluez.Battery1", {{"Percentage", QVariant::fromValue(uchar(80))}}}};
}

BlueZInterfaces with(BlueZInterfaces object, const QString& interface, const QString& key, const QVariant& value)
{
    if (value.isValid()) {
        object[interface].insert(key, value);
    } else {
        object[interface].remove(key);
    }
    return object;
}

}  // namespace

TEST(BlueZObject, ReadsADeviceByItsAliasAndRejectsWhatIsNoDevice)
{
    const BluetoothDevice ann{kPath, "Ann's AirPods Pro", true, 80};
    BlueZInterfaces noBattery = airPods();
    noBattery.remove("org.bluez.Battery1");
    BlueZInterfaces adapter{{"org.bluez.Adapter1", {{"Alias", "laptop"}, {"Powered", true}}}};
    const struct {
        const char* why;
        BlueZInterfaces object;
        std::optional<BluetoothDevice> expected;
    } cases[] = {
        {"connected with a battery", airPods(), ann},
        {"disconnected", with(airPods(), "org.bluez.Device1", "Connected", false),
         BluetoothDevice{kPath, ann.name, false, 80}},
        {"no battery interface", noBattery, BluetoothDevice{kPath, ann.name, true, std::nullopt}},
        {"a percentage that is no byte", with(airPods(), "org.bluez.Battery1", "Percentage", 80),
         BluetoothDevice{kPath, ann.name, true, std::nullopt}},
        {"the alias decides over the name", with(airPods(), "org.bluez.Device1", "Alias", "Kitchen"),
         BluetoothDevice{kPath, "Kitchen", true, 80}},
        {"no alias", with(airPods(), "org.bluez.Device1", "Alias", {}), std::nullopt},
        {"an alias that is no text", with(airPods(), "org.bluez.Device1", "Alias", 7), std::nullopt},
        {"no Connected", with(airPods(), "org.bluez.Device1", "Connected", {}), std::nullopt},
        {"Connected as a number", with(airPods(), "org.bluez.Device1", "Connected", 1u), std::nullopt},
        {"Connected as text", with(airPods(), "org.bluez.Device1", "Connected", "true"), std::nullopt},
        {"an adapter", adapter, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(BlueZObject::read(kPath, c.object), c.expected);
    }
}
