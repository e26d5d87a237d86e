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
        {"a Modalias with the maker's product",
         with(airPods(), "org.bluez.Device1", "Modalias", "bluetooth:v004Cp200Fd0100"),
         BluetoothDevice{kPath, ann.name, true, 80, 0x200F}},
        {"a Modalias numbered by USB", with(airPods(), "org.bluez.Device1", "Modalias", "usb:v05ACp0265d0100"),
         BluetoothDevice{kPath, ann.name, true, 80, 0x0265}},
        {"a Modalias that is no text", with(airPods(), "org.bluez.Device1", "Modalias", 0x200F),
         BluetoothDevice{kPath, ann.name, true, 80}},
        {"an adapter", adapter, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(BlueZObject::read(kPath, c.object), c.expected);
    }
}

TEST(BlueZObject, AModaliasGivesItsProductOnlyInItsOwnForm)
{
    const struct {
        const char* modalias;
        std::optional<int> product;
    } cases[] = {
        {"bluetooth:v004Cp200Fd0100", 0x200F},
        {"bluetooth:v004cp200fd0100", 0x200F},
        {"usb:v1D6Bp0245d050A", 0x0245},
        {"", std::nullopt},
        {"bluetooth:", std::nullopt},
        {"bluetooth:v004Cp200F", std::nullopt},
        {"bluetooth:v004Cp200Fd01000", std::nullopt},
        {"bluetooth:v004Cp20 Fd0100", std::nullopt},
        {"bluetooth:v004Cp+20Fd0100", std::nullopt},
        {"bluetooth:v004Cq200Fd0100", std::nullopt},
        {"pci:v004Cp200Fd0100", std::nullopt},
        {"bluetooth:v004Cp200\u0661d0100", std::nullopt},  // an Arabic-Indic digit one
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlueZObject::productID(QString::fromUtf8(c.modalias)), c.product) << c.modalias;
}
