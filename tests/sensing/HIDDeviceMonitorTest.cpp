#include "sensing/HIDDeviceMonitor.h"

#include "foundation/VirtualScheduler.h"
#include "platform/InputDeviceWatch.h"
#include "platform/fakes/FakeInputDeviceWatch.h"
#include "support/UdevadmInfo.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

InputDeviceRecord recorded(const char* fixture)
{
    QFile file(QStringLiteral(LUMEVA_TEST_DATA "/input-devices/") + QString::fromLatin1(fixture));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fixture;
    return parseUdevadmInfo(QString::fromUtf8(file.readAll()));
}

const QString kMouse = QStringLiteral("computermouse.fill");
const QString kKeyboard = QStringLiteral("keyboard.fill");
const QString kGamepad = QStringLiteral("gamecontroller.fill");

TEST(HIDDeviceDescription, RecordedDevicesAreAnnouncedOnlyWhenExternalAndOfAnAnnouncedKind)
{
    struct Case {
        const char* fixture;
        std::optional<HIDDeviceDescription> expected;
    };
    const Case cases[] = {
        {"usb-mouse.txt", HIDDeviceDescription{"Logitech USB Optical Mouse", kMouse}},
        // A Bluetooth keyboard sits under /devices/virtual (uhid) yet is external.
        {"uhid-ble-keyboard.txt", HIDDeviceDescription{"MX Keys Mini", kKeyboard}},
        {"usb-gamepad.txt", HIDDeviceDescription{"Microsoft X-Box 360 pad", kGamepad}},
        {"i8042-keyboard.txt", std::nullopt},
        {"i2c-touchpad.txt", std::nullopt},
        {"uinput-keyboard.txt", std::nullopt},
        {"power-button.txt", std::nullopt},
        // Keys but no keyboard: the media keys of a receiver.
        {"usb-consumer-control.txt", std::nullopt},
    };
    for (const Case& c : cases) {
        const InputDeviceRecord device = recorded(c.fixture);
        ASSERT_TRUE(device.syspath.startsWith(QLatin1String("/sys/devices/"))) << c.fixture;
        EXPECT_EQ(HIDDeviceMonitor::describe(device), c.expected) << c.fixture;
    }
}

TEST(HIDDeviceDescription, NameBusAndKindRules)
{
    struct Case {
        const char* what;
        std::map<QString, QString> properties;
        std::map<QString, QString> attributes;
        std::optional<HIDDeviceDescription> expected;
    };
    const std::map<QString, QString> usbKeyboard = {{"ID_INPUT_KEYBOARD", "1"}, {"PRODUCT", "3/1/2/3"}};
    const auto with = [](std::map<QString, QString> base, const QString& key, const QString& value) {
        base[key] = value;
        return base;
    };
    const Case cases[] = {
        {"NAME property without the attribute loses its quotes",
         with(usbKeyboard, "NAME", "\"Ergo K860\""),
         {},
         HIDDeviceDescription{"Ergo K860", kKeyboard}},
        {"the attribute wins over NAME",
         with(usbKeyboard, "NAME", "\"Other\""),
         {{"name", "Ergo K860"}},
         HIDDeviceDescription{"Ergo K860", kKeyboard}},
        {"adjacent spaces in one pass, ends trimmed",
         usbKeyboard,
         {{"name", "  Ergo  K860   Pro \n"}},
         HIDDeviceDescription{"Ergo K860  Pro", kKeyboard}},
        {"control characters from a self-named device are dropped",
         usbKeyboard,
         {{"name", "Ergo\x01K860\x1b"}},
         HIDDeviceDescription{"ErgoK860", kKeyboard}},
        {"a control character cannot hide 'virtual'", usbKeyboard, {{"name", "Vir\x7ftual pad"}}, std::nullopt},
        {"Virtual in any case", usbKeyboard, {{"name", "ydotoold VIRTUAL device"}}, std::nullopt},
        {"internal in the name", usbKeyboard, {{"name", "Apple Internal Keyboard"}}, std::nullopt},
        {"no name", usbKeyboard, {{"name", "   "}}, std::nullopt},
        {"no name at all", usbKeyboard, {}, std::nullopt},
        {"the bus from PRODUCT without the attribute: i8042",
         with(usbKeyboard, "PRODUCT", "11/1/1/ab41"),
         {{"name", "Keys"}},
         std::nullopt},
        {"the attribute wins over PRODUCT", usbKeyboard, {{"name", "Keys"}, {"id/bustype", "0018"}}, std::nullopt},
        {"SPI", usbKeyboard, {{"name", "Keys"}, {"id/bustype", "001c"}}, std::nullopt},
        {"host", usbKeyboard, {{"name", "Keys"}, {"id/bustype", "0019"}}, std::nullopt},
        {"SMBus touch pad", usbKeyboard, {{"name", "Keys"}, {"id/bustype", "001d"}}, std::nullopt},
        {"virtual bus", usbKeyboard, {{"name", "Keys"}, {"id/bustype", "0006"}}, std::nullopt},
        {"Bluetooth", usbKeyboard, {{"name", "Keys"}, {"id/bustype", "0005"}}, HIDDeviceDescription{"Keys", kKeyboard}},
        {"an unreadable bus excludes nothing",
         {{"ID_INPUT_KEYBOARD", "1"}, {"PRODUCT", "zz"}},
         {{"name", "Keys"}},
         HIDDeviceDescription{"Keys", kKeyboard}},
        {"pointing stick",
         {{"ID_INPUT_POINTINGSTICK", "1"}},
         {{"name", "Stick"}, {"id/bustype", "0003"}},
         HIDDeviceDescription{"Stick", kMouse}},
        {"external touch pad",
         {{"ID_INPUT_TOUCHPAD", "1"}},
         {{"name", "Pad"}, {"id/bustype", "0005"}},
         HIDDeviceDescription{"Pad", kMouse}},
        {"a keyboard with a touch pad is the keyboard",
         {{"ID_INPUT_KEYBOARD", "1"}, {"ID_INPUT_MOUSE", "1"}},
         {{"name", "K400"}, {"id/bustype", "0003"}},
         HIDDeviceDescription{"K400", kKeyboard}},
        {"a flag must be 1", {{"ID_INPUT_KEYBOARD", "0"}}, {{"name", "Keys"}, {"id/bustype", "0003"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const InputDeviceRecord device{
            .syspath = "/sys/devices/x/input/input1", .properties = c.properties, .attributes = c.attributes};
        EXPECT_EQ(HIDDeviceMonitor::describe(device), c.expected) << c.what;
    }
}

InputDeviceRecord device(const QString& syspath, const QString& name, const char* kind = "ID_INPUT_MOUSE")
{
    return {.syspath = syspath,
            .properties = {{QString::fromLatin1(kind), "1"}},
            .attributes = {{"name", name}, {"id/bustype", "0003"}}};
}

struct HIDMonitorFixture : ::testing::Test {
    DeviceConnectionSnapshot connected(const QString& name, const QString& symbol = kMouse)
    {
        return {name, true, symbol};
    }
    DeviceConnectionSnapshot disconnected(const QString& name, const QString& symbol = kMouse)
    {
        return {name, false, symbol};
    }
    void startAndSettle()
    {
        monitor.start();
        scheduler.advance(HIDDeviceMonitor::kBaselineSeconds);
    }

    VirtualScheduler scheduler;
    FakeInputDeviceWatch watch;
    std::vector<DeviceConnectionSnapshot> seen;
    HIDDeviceMonitor monitor{scheduler, watch, [this](const DeviceConnectionSnapshot& s) { seen.push_back(s); }};
    const InputDeviceRecord mouse = device("/sys/devices/usb1/1-2/input/input12", "Optical Mouse");
    const InputDeviceRecord otherMouse = device("/sys/devices/usb1/1-3/input/input13", "Optical Mouse");
    const InputDeviceRecord keyboard = device("/sys/devices/usb1/1-4/input/input14", "Keys", "ID_INPUT_KEYBOARD");
};

TEST_F(HIDMonitorFixture, DevicesSeenDuringTheBaselineAreSilentButTheirRemovalIsAnnounced)
{
    watch.present = {mouse};
    monitor.start();
    EXPECT_TRUE(watch.running);
    scheduler.advance(HIDDeviceMonitor::kBaselineSeconds - 0.01);
    watch.attach(keyboard);  // still within the baseline
    EXPECT_TRUE(seen.empty());

    scheduler.advance(0.01);
    watch.remove(mouse.syspath);
    watch.remove(keyboard.syspath);
    EXPECT_EQ(seen, (std::vector{disconnected("Optical Mouse"), disconnected("Keys", kKeyboard)}));
}

TEST_F(HIDMonitorFixture, RepeatsAndUnknownRemovalsAreNotAnnounced)
{
    const InputDeviceRecord powerButton{.syspath = "/sys/devices/LNXPWRBN/input/input0",
                                        .properties = {{"ID_INPUT_KEY", "1"}},
                                        .attributes = {{"name", "Power Button"}, {"id/bustype", "0003"}}};
    startAndSettle();
    watch.attach(keyboard);
    // Reported again, past the time that drops a repeated announcement: still the same device.
    scheduler.advance(HIDDeviceMonitor::kRepeatWithinSeconds + 1);
    watch.attach(keyboard);
    watch.attach(powerButton);
    watch.remove(powerButton.syspath);
    watch.remove("/sys/devices/never/input/input99");
    watch.remove(keyboard.syspath);
    scheduler.advance(HIDDeviceMonitor::kRepeatWithinSeconds + 1);
    watch.remove(keyboard.syspath);
    EXPECT_EQ(seen, (std::vector{connected("Keys", kKeyboard), disconnected("Keys", kKeyboard)}));
}

TEST_F(HIDMonitorFixture, TheSameAnnouncementWithinThreeSecondsIsDropped)
{
    startAndSettle();
    watch.attach(mouse);
    scheduler.advance(HIDDeviceMonitor::kRepeatWithinSeconds - 0.01);
    watch.attach(otherMouse);  // an identical mouse: same name, same flag
    EXPECT_EQ(seen, (std::vector{connected("Optical Mouse")}));

    // Removed and plugged back at once: the flag differs each time.
    watch.remove(mouse.syspath);
    watch.attach(mouse);
    EXPECT_EQ(seen,
              (std::vector{connected("Optical Mouse"), disconnected("Optical Mouse"), connected("Optical Mouse")}));

    scheduler.advance(HIDDeviceMonitor::kRepeatWithinSeconds);
    watch.remove(otherMouse.syspath);
    watch.remove(mouse.syspath);  // same as the last, too soon
    scheduler.advance(HIDDeviceMonitor::kRepeatWithinSeconds);
    watch.attach(mouse);
    watch.attach(otherMouse);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[3], disconnected("Optical Mouse"));
    EXPECT_EQ(seen[4], connected("Optical Mouse"));
}

// A game pad with a touch pad and motion sensors is one device of three input nodes: the first
// that qualifies speaks for it, coming and going.
TEST_F(HIDMonitorFixture, ADeviceOfSeveralInputNodesIsAnnouncedOnce)
{
    const QString controller = "/sys/devices/virtual/misc/uhid/0005:054C:09CC.0005";
    const InputDeviceRecord pad = device(controller + "/input/input30", "Wireless Controller", "ID_INPUT_JOYSTICK");
    const InputDeviceRecord sensors =
        device(controller + "/input/input31", "Wireless Controller Motion Sensors", "ID_INPUT_ACCELEROMETER");
    const InputDeviceRecord touchpad =
        device(controller + "/input/input32", "Wireless Controller Touchpad", "ID_INPUT_TOUCHPAD");
    // Another device's node with a similar path is not part of it.
    const InputDeviceRecord other = device(controller + "1/input/input33", "Other Pad", "ID_INPUT_JOYSTICK");

    startAndSettle();
    for (const InputDeviceRecord& node : {pad, sensors, touchpad, other}) watch.attach(node);
    EXPECT_EQ(seen, (std::vector{connected("Wireless Controller", kGamepad), connected("Other Pad", kGamepad)}));

    scheduler.advance(HIDDeviceMonitor::kRepeatWithinSeconds);
    for (const InputDeviceRecord& node : {touchpad, sensors, pad}) watch.remove(node.syspath);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], disconnected("Wireless Controller", kGamepad));

    // Plugged back in: announced again.
    scheduler.advance(HIDDeviceMonitor::kRepeatWithinSeconds);
    for (const InputDeviceRecord& node : {pad, touchpad}) watch.attach(node);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3], connected("Wireless Controller", kGamepad));
}

TEST_F(HIDMonitorFixture, StopForgetsEverythingAndARestartTakesANewBaseline)
{
    startAndSettle();
    watch.attach(mouse);
    monitor.stop();
    EXPECT_FALSE(watch.running);

    // Late reports of the stopped backend are dropped.
    watch.attach(keyboard);
    watch.remove(mouse.syspath);
    EXPECT_EQ(seen, (std::vector{connected("Optical Mouse")}));

    // The mouse is still there at the restart: silent, and its announcement is not held
    // against the next one.
    watch.present = {mouse};
    monitor.start();
    monitor.start();  // once
    watch.remove(mouse.syspath);
    scheduler.advance(HIDDeviceMonitor::kBaselineSeconds);
    EXPECT_EQ(seen.size(), 1u);
    watch.attach(mouse);
    EXPECT_EQ(seen, (std::vector{connected("Optical Mouse"), connected("Optical Mouse")}));

    // A stop within the baseline cancels it: the next start is silent again for its own 0.6 s.
    monitor.stop();
    monitor.start();
    scheduler.advance(HIDDeviceMonitor::kBaselineSeconds / 2);
    monitor.stop();
    monitor.start();
    scheduler.advance(HIDDeviceMonitor::kBaselineSeconds / 2);
    watch.attach(keyboard);
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
