#include "platform/x11/XdndMessage.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

namespace {

constexpr xcb_window_t kTarget = 0x1e00003;
constexpr xcb_window_t kSource = 0x3400012;
constexpr XdndMessageTypes kTypes{301, 302, 304, 303};

// A client message to `kTarget`, as a drag source sends it.
xcb_client_message_event_t message(xcb_atom_t type, std::initializer_list<std::uint32_t> data,
                                   xcb_window_t window = kTarget, std::uint8_t format = 32)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = format;
    event.window = window;
    event.type = type;
    int i = 0;
    for (std::uint32_t value : data) event.data.data32[i++] = value;
    return event;
}

}  // namespace

TEST(XdndMessageTest, ReadsTheSourcesEnterPositionLeaveAndDrop)
{
    struct Case {
        const char* what;
        xcb_client_message_event_t event;
        XdndMessage expected;
    };
    const Case cases[] = {
        {"an enter of two types, a gap between them",
         message(301, {kSource, 5u << 24, 77, XCB_ATOM_NONE, 78}),
         {XdndMessage::Kind::enter, kSource, false, {77, 78}, {}, XCB_CURRENT_TIME}},
        {"an enter of more types than it holds, listed on the source's window",
         message(301, {kSource, (5u << 24) | 1, 77, 78, 79}),
         {XdndMessage::Kind::enter, kSource, true, {}, {}, XCB_CURRENT_TIME}},
        {"a position with its time",
         message(302, {kSource, 0, (40u << 16) | 120, 912345, 0}),
         {XdndMessage::Kind::position, kSource, false, {}, {40, 120}, 912345}},
        {"a position at the far corner of the largest root",
         message(302, {kSource, 0, 0xffffffff, 912346, 0}),
         {XdndMessage::Kind::position, kSource, false, {}, {65535, 65535}, 912346}},
        {"a leave", message(304, {kSource}), {XdndMessage::Kind::leave, kSource, false, {}, {}, XCB_CURRENT_TIME}},
        {"a drop",
         message(303, {kSource, 0, 912400}),
         {XdndMessage::Kind::drop, kSource, false, {}, {}, XCB_CURRENT_TIME}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readXdndMessage(c.event, kTarget, kTypes), c.expected);
    }
}

TEST(XdndMessageTest, AnythingElseSentToTheTargetIsNoDragMessage)
{
    const std::pair<const char*, xcb_client_message_event_t> cases[] = {
        {"sent to another window", message(302, {kSource, 0, 0, 1, 0}, kTarget + 1)},
        {"of 8-bit data", message(302, {kSource, 0, 0, 1, 0}, kTarget, 8)},
        {"of another type", message(305, {kSource})},
        {"of no type", message(XCB_ATOM_NONE, {kSource})},
        {"naming no source", message(301, {XCB_WINDOW_NONE, 0, 77})},
    };
    for (const auto& [what, event] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(readXdndMessage(event, kTarget, kTypes), std::nullopt);
    }
    // Before the target exists, nothing is for it.
    EXPECT_EQ(readXdndMessage(message(301, {kSource}, XCB_WINDOW_NONE), XCB_WINDOW_NONE, kTypes), std::nullopt);
}
