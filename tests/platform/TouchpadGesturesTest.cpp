#include "platform/TouchpadGestures.h"
#include "platform/x11/X11TouchpadGestures.h"

#include "support/PrivateXServer.h"

#include <gtest/gtest.h>

#include <xcb/xinput.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kTravel = GestureSwipeContacts::kSwipeTravelPx;

// ---- The swipe stream made into frames ---------------------------------------------------

struct ContactStep {
    enum class Op { begin, update, end } op;
    std::uint32_t fingers;
    double dy;
    std::uint32_t timeMs;
    // Every finger of the frame is expected at (y, vy).
    std::size_t count;
    float y;
    float vy;
};

struct ContactCase {
    std::string name;
    std::vector<ContactStep> steps;
};

using Op = ContactStep::Op;

const ContactCase kContactCases[] = {
    {"a swipe down lowers every finger and measures its speed",
     {{Op::begin, 3, 0, 1000, 3, 0, 0},
      {Op::update, 3, 25, 1010, 3, float(-25 / kTravel), float(-25 / kTravel / 0.010)},
      {Op::update, 3, 50, 1020, 3, float(-75 / kTravel), float(-50 / kTravel / 0.010)},
      {Op::end, 3, 0, 1030, 0, 0, 0}}},
    {"a swipe up raises them",
     {{Op::begin, 4, 0, 50, 4, 0, 0}, {Op::update, 4, -40, 70, 4, float(40 / kTravel), float(40 / kTravel / 0.020)}}},
    // Within one millisecond the speed stays; the motion counts in the next interval.
    {"updates within a millisecond keep the speed",
     {{Op::begin, 3, 0, 1000, 3, 0, 0},
      {Op::update, 3, 25, 1010, 3, float(-25 / kTravel), float(-25 / kTravel / 0.010)},
      {Op::update, 3, 25, 1010, 3, float(-50 / kTravel), float(-25 / kTravel / 0.010)},
      {Op::update, 3, 0, 1030, 3, float(-50 / kTravel), float(-25 / kTravel / 0.020)}}},
    {"the server clock wrapping round keeps the interval",
     {{Op::begin, 3, 0, 0xFFFFFFF6u, 3, 0, 0},
      {Op::update, 3, 28, 4, 3, float(-28 / kTravel), float(-28 / kTravel / 0.014)}}},
    {"an update without a begin begins",
     {{Op::update, 3, 500, 7, 3, 0, 0},
      {Op::update, 3, 25, 17, 3, float(-25 / kTravel), float(-25 / kTravel / 0.010)}}},
    {"a new swipe starts from the top",
     {{Op::begin, 3, 0, 0, 3, 0, 0},
      {Op::update, 3, 100, 10, 3, float(-100 / kTravel), float(-100 / kTravel / 0.010)},
      {Op::begin, 3, 0, 500, 3, 0, 0}}},
    {"two fingers give two contacts", {{Op::begin, 2, 0, 0, 2, 0, 0}}},
    {"no more than ten fingers", {{Op::begin, 4000, 0, 0, 10, 0, 0}}},
};

class GestureSwipeContactsTest : public ::testing::TestWithParam<ContactCase> {};

TEST_P(GestureSwipeContactsTest, GivesFramesOfFingersAtTheSwipesHeight)
{
    GestureSwipeContacts contacts;
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const ContactStep& step = GetParam().steps[i];
        const TouchpadFrame frame = step.op == Op::begin    ? contacts.begin(step.fingers, step.timeMs)
                                    : step.op == Op::update ? contacts.update(step.fingers, step.dy, step.timeMs)
                                                            : contacts.end();
        ASSERT_EQ(frame.size(), step.count) << "step " << i;
        for (std::size_t finger = 0; finger < frame.size(); ++finger) {
            EXPECT_EQ(frame[finger].id, static_cast<std::int32_t>(finger)) << "step " << i;
            EXPECT_NEAR(frame[finger].y, step.y, 1e-6) << "step " << i;
            EXPECT_NEAR(frame[finger].vy, step.vy, 1e-4) << "step " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Swipes, GestureSwipeContactsTest, ::testing::ValuesIn(kContactCases), [](const auto& info) {
    std::string name;
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// ---- XInput swipe events read ----------------------------------------------------------------

constexpr std::uint8_t kOpcode = 131;

xcb_input_gesture_swipe_begin_event_t swipeEvent(std::uint8_t extension, std::uint16_t type)
{
    xcb_input_gesture_swipe_begin_event_t swipe{};
    swipe.response_type = XCB_GE_GENERIC;
    swipe.extension = extension;
    swipe.event_type = type;
    swipe.detail = 3;
    swipe.time = 4242;
    // The unaccelerated delta counts, not the accelerated one.
    swipe.delta_y = -9 * 65536;
    swipe.delta_unaccel_y = -5 * 65536 / 2;
    swipe.delta_unaccel_x = 7 * 65536;
    return swipe;
}

TEST(ReadGestureSwipeTest, ReadsSwipesOfItsExtensionOnly)
{
    using Phase = GestureSwipeReport::Phase;
    struct Case {
        const char* name;
        std::uint8_t extension;
        std::uint16_t type;
        std::optional<GestureSwipeReport> expected;
    };
    const Case cases[] = {
        {"begin", kOpcode, XCB_INPUT_GESTURE_SWIPE_BEGIN, GestureSwipeReport{Phase::begin, 3, -2.5, 4242}},
        {"update", kOpcode, XCB_INPUT_GESTURE_SWIPE_UPDATE, GestureSwipeReport{Phase::update, 3, -2.5, 4242}},
        {"end", kOpcode, XCB_INPUT_GESTURE_SWIPE_END, GestureSwipeReport{Phase::end, 3, -2.5, 4242}},
        {"a pinch", kOpcode, XCB_INPUT_GESTURE_PINCH_UPDATE, std::nullopt},
        {"raw motion", kOpcode, XCB_INPUT_RAW_MOTION, std::nullopt},
        {"another extension", kOpcode + 1, XCB_INPUT_GESTURE_SWIPE_UPDATE, std::nullopt},
    };
    for (const Case& c : cases) {
        const xcb_input_gesture_swipe_begin_event_t event = swipeEvent(c.extension, c.type);
        EXPECT_EQ(readGestureSwipe(reinterpret_cast<const xcb_generic_event_t&>(event), kOpcode), c.expected) << c.name;
    }
    // A core event whose bytes happen to look like a swipe is none.
    xcb_input_gesture_swipe_begin_event_t core = swipeEvent(kOpcode, XCB_INPUT_GESTURE_SWIPE_UPDATE);
    core.response_type = XCB_KEY_PRESS;
    EXPECT_EQ(readGestureSwipe(reinterpret_cast<const xcb_generic_event_t&>(core), kOpcode), std::nullopt);
}

// ---- The layers ------------------------------------------------------------------------------

TEST(TouchpadGesturesTest, WithoutAnX11SessionNoFrameComes)
{
    // The tests run Qt offscreen: no X connection of Qt's.
    const std::unique_ptr<TouchpadGestures> gestures = TouchpadGestures::create();
    EXPECT_FALSE(gestures->isAvailable());
    EXPECT_FALSE(gestures->watch());
}

// Xvfb speaks XInput 2.4, so the swipes are selected on its root; it has no touchpad, and XTest
// cannot play a swipe, so no frame is seen here.
TEST(TouchpadGesturesTest, SelectsSwipesOnAServerWithXInput24)
{
    PrivateXServer server;
    if (!server.isRunning()) GTEST_SKIP() << "no private X server: " << server.error().toStdString();
    X11TouchpadGestures gestures(server.displayName(), nullptr);
    EXPECT_TRUE(gestures.watch());
    gestures.unwatch();
    EXPECT_TRUE(gestures.watch()) << "watching again after unwatch";
}

TEST(TouchpadGesturesTest, AServerThatCannotBeReachedIsNoWatch)
{
    X11TouchpadGestures gestures(":4711", nullptr);
    EXPECT_FALSE(gestures.watch());
}

}  // namespace
