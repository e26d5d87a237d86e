#include "sensing/unported/BluetoothProfilerReport.h"

#include <QJsonValue>

#include <gtest/gtest.h>

TEST(BluetoothProfilerReport, PercentAndHexIDReadOnlyTextThatIsAWholeNumber)
{
    const struct {
        QJsonValue value;
        std::optional<int> percent;
        std::optional<int> hexID;
    } cases[] = {
        {"85%", 85, std::nullopt},
        {"85 %", 85, std::nullopt},
        {" %85% ", 85, std::nullopt},
        {"+7", 7, 7},
        {"-3%", -3, std::nullopt},
        {"%", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"8 5", std::nullopt, std::nullopt},
        {"\t85", std::nullopt, 85},
        {"85.5%", std::nullopt, std::nullopt},
        {"٨٥", std::nullopt, std::nullopt},  // digits, but not decimal ones as reports write them
        {"31", 31, 31},
        {"0x1F", std::nullopt, 31},
        {" 0X1f\t", std::nullopt, 31},
        {"0x", std::nullopt, std::nullopt},
        {"0xg1", std::nullopt, std::nullopt},
        {"0x\n1F", std::nullopt, std::nullopt},
        {"\n31", std::nullopt, std::nullopt},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", std::nullopt, std::nullopt},
        {"0x100000000", std::nullopt, std::nullopt},
        {85, std::nullopt, std::nullopt},
        {QJsonValue(QJsonValue::Null), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toVariant().toString().toStdString());
        EXPECT_EQ(BluetoothProfilerReport::percent(c.value), c.percent);
        EXPECT_EQ(BluetoothProfilerReport::hexID(c.value), c.hexID);
    }
}

TEST(BluetoothProfilerReport, FindsTheFirstConnectedDeviceOfThatNameAndReadsItsCharge)
{
    // One section listing a speaker, then the AirPods and a mouse.
    const QByteArray report = R"({"SPBluetoothDataType": [
        {"controller_properties": {"controller_state": "attrib_on"}},
        {"device_connected": [
            {"Kitchen Speaker": {"device_productID": "0x1234"}},
            {"Ann's AirPods Pro": {"device_batteryLevelLeft": "100%", "device_batteryLevelRight": "90 %",
                                   "device_batteryLevelCase": "45%", "device_productID": "0x2014"},
             "Travel Mouse": {"device_batteryLevelMain": "70%"},
             "Buds": {"device_batteryLevelCase": "30%"},
             "Keyboard": {"device_batteryLevel": "n/a", "device_batteryLevelMain": "70%"}}
        ]}
    ]})";
    const struct {
        const char* why;
        QByteArray report;
        const char* wanted;
        std::optional<DeviceBatteryDetails> expected;
    } cases[] = {
        {"earbuds and case, found inside a longer name", report, "airpods pro",
         DeviceBatteryDetails{100, 45, 90, {}, 0x2014}},
        {"a main level", report, "Travel Mouse", DeviceBatteryDetails{{}, {}, {}, 70, {}}},
        {"a case only", report, "buds", DeviceBatteryDetails{{}, 30, {}, {}, {}}},
        {"a present but unreadable level does not fall back", report, "keyboard", std::nullopt},
        {"a product identifier alone is no charge", report, "Kitchen Speaker", std::nullopt},
        {"a short name must equal", report, "Pro", std::nullopt},
        {"no such device", report, "Studio Buds", std::nullopt},
        {"a report cut short", report.left(report.size() - 3), "Travel Mouse", std::nullopt},
        {"not JSON", "system_profiler: timed out", "Travel Mouse", std::nullopt},
        {"a list at the top", "[]", "Travel Mouse", std::nullopt},
        {"a section that is no object fails the report",
         R"({"SPBluetoothDataType": [1, {"device_connected": [{"Travel Mouse": {"device_batteryLevelMain": "70%"}}]}]})",
         "Travel Mouse", std::nullopt},
        {"a connected list holding other things is skipped",
         R"({"SPBluetoothDataType": [{"device_connected": [{"Travel Mouse": {"device_batteryLevelMain": "10%"}}, 2]},
                                     {"device_connected": [{"Travel Mouse": {"device_batteryLevelMain": "20%"}}]}]})",
         "Travel Mouse", DeviceBatteryDetails{{}, {}, {}, 20, {}}},
        {"a match that is no object is passed over",
         R"({"SPBluetoothDataType": [{"device_connected": [{"Travel Mouse": "70%"},
                                                          {"travel mouse": {"device_batteryLevel": "60%"}}]}]})",
         "Travel Mouse", DeviceBatteryDetails{{}, {}, {}, 60, {}}},
        {"a matching device without charge ends the search",
         R"({"SPBluetoothDataType": [{"device_connected": [{"Travel Mouse": {"device_productID": "0x1"}},
                                                          {"travel mouse": {"device_batteryLevel": "60%"}}]}]})",
         "Travel Mouse", std::nullopt},
        {"levels given as numbers are none",
         R"({"SPBluetoothDataType": [{"device_connected": [{"AirPods": {"device_batteryLevelLeft": 100,
                                                                        "device_batteryLevelRight": "80%"}}]}]})",
         "AirPods", DeviceBatteryDetails{{}, {}, 80, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(BluetoothProfilerReport::batteryOf(c.report, QString::fromUtf8(c.wanted)), c.expected);
    }
    EXPECT_DOUBLE_EQ(BluetoothProfilerReport::batteryOf(report, "AirPods Pro")->ringFraction().value(), 0.9);
}
