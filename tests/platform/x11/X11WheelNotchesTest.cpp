#include "platform/WheelNotches.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WheelNotches.h"
#include "support/PrivateXServer.h"

#include <gtest/gtest.h>

#include <QPointingDevice>

#include <xcb/xinput.h>

#include <memory>
#include <optional>

namespace {

constexpr std::uint8_t kOpcode = 131;
constexpr xcb_window_t kWindow = 0x2a00007;

// An XInput 2 press as the server sends it to a client that selected presses on `kWindow`: from
// the master pointer, naming the device that made it.
xcb_input_button_press_event_t xiPress(std::uint8_t extension, std::uint16_t type, std::uint32_t button)
{
    xcb_input_button_press_event_t event{};
    event.response_type = XCB_GE_GENERIC;
    event.extension = extension;
    event.event_type = type;
    event.deviceid = 2;
    event.sourceid = 7;
    event.detail = button;
    event.time = 81234;
    event.event = kWindow;
    event.event_x = 120 * 65536 + 32768;  // 120.5
    event.event_y = 17 * 65536;
    event.flags = XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED;
    event.mods.effective = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK;
    return event;
}

xcb_button_press_event_t corePress(std::uint8_t type, std::uint8_t button)
{
    xcb_button_press_event_t event{};
    event.response_type = type;
    event.detail = button;
    event.time = 5000;
    event.event = kWindow;
    event.event_x = 300;
    event.event_y = 20;
    event.state = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4;
    return event;
}

template <typename Event>
std::optional<WheelButtonPress> read(const Event& event, std::uint8_t opcode = kOpcode)
{
    return readWheelButtonPress(reinterpret_cast<const xcb_generic_event_t&>(event), opcode);
}

}  // namespace

TEST(X11WheelNotchesTest, ReadsTheVerticalWheelsPressesOfXInputAndOfTheCoreProtocol)
{
    const WheelButtonPress away{kWindow, 120.5, 17, 1, 81234, 7, Qt::ShiftModifier};
    EXPECT_EQ(read(xiPress(kOpcode, XCB_INPUT_BUTTON_PRESS, 4)), away) << "emulated from the scroll valuator";
    WheelButtonPress towards = away;
    towards.steps = -1;
    EXPECT_EQ(read(xiPress(kOpcode, XCB_INPUT_BUTTON_PRESS, 5)), towards);
    // A press of the core protocol names no device.
    EXPECT_EQ(read(corePress(XCB_BUTTON_PRESS, 5)),
              (WheelButtonPress{kWindow, 300, 20, -1, 5000, 0, Qt::ControlModifier | Qt::MetaModifier}));
    // The server's "sent" bit does not change what the press is.
    EXPECT_EQ(read(corePress(XCB_BUTTON_PRESS | 0x80, 4))->steps, 1);
}

TEST(X11WheelNotchesTest, EverythingElseIsNoNotch)
{
    struct Case {
        const char* name;
        xcb_input_button_press_event_t event;
        std::uint8_t opcode = kOpcode;
    };
    xcb_input_button_press_event_t ownCopy = xiPress(kOpcode, XCB_INPUT_BUTTON_PRESS, 4);
    ownCopy.deviceid = ownCopy.sourceid;
    const Case cases[] = {
        {"the release of a notch", xiPress(kOpcode, XCB_INPUT_BUTTON_RELEASE, 4)},
        {"the left button", xiPress(kOpcode, XCB_INPUT_BUTTON_PRESS, 1)},
        {"the horizontal wheel", xiPress(kOpcode, XCB_INPUT_BUTTON_PRESS, 6)},
        {"motion", xiPress(kOpcode, XCB_INPUT_MOTION, 4)},
        {"a device's own copy of the master's press", ownCopy},
        {"another extension's event", xiPress(kOpcode + 1, XCB_INPUT_BUTTON_PRESS, 4)},
        {"a connection without XInput", xiPress(0, XCB_INPUT_BUTTON_PRESS, 4), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.event, c.opcode), std::nullopt) << c.name;
    EXPECT_EQ(read(corePress(XCB_BUTTON_RELEASE, 4)), std::nullopt);
    EXPECT_EQ(read(corePress(XCB_BUTTON_PRESS, 3)), std::nullopt);
}

TEST(X11WheelNotchesTest, AnX11TouchpadsScrollsAreLeftToQtButXWaylandsDevicesAreAllWheels)
{
    PrivateXServer server;
    if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
    X11Connection connection(server.displayName());
    ASSERT_TRUE(connection.isOpen());
    const QPointingDevice mouse("mouse", 11, QInputDevice::DeviceType::Mouse, QPointingDevice::PointerType::Generic,
                                QInputDevice::Capability::Scroll, 1, 5);
    const QPointingDevice touchpad("touchpad", 12, QInputDevice::DeviceType::TouchPad,
                                   QPointingDevice::PointerType::Finger, QInputDevice::Capability::Scroll, 5, 3);
    const X11WheelNotches x11(connection.get(), false);
    EXPECT_TRUE(x11.reportsWheelOf(&mouse));
    EXPECT_TRUE(x11.reportsWheelOf(nullptr)) << "a press of the core protocol";
    EXPECT_FALSE(x11.reportsWheelOf(&touchpad));
    const X11WheelNotches xwayland(connection.get(), true);
    EXPECT_TRUE(xwayland.reportsWheelOf(&touchpad)) << "XWayland's pointer, which Qt takes for a touchpad";
}

TEST(X11WheelNotchesTest, WithoutAnX11SessionNoNotchIsReported)
{
    // The tests run Qt offscreen: no X connection of Qt's.
    const std::unique_ptr<WheelNotches> notches = WheelNotches::create();
    EXPECT_FALSE(notches->isAvailable());
    EXPECT_FALSE(notches->reportsWheelOf(nullptr));
}
