// The X server's swipe reports, one event per kEventSize bytes after a first byte naming the
// XInput extension's opcode, read and made into frames of fingers.
#include "FuzzInput.h"

#include "platform/TouchpadGestures.h"
#include "platform/x11/X11TouchpadGestures.h"

#include <xcb/xinput.h>

#include <cmath>
#include <cstring>

namespace {
constexpr std::size_t kEventSize = sizeof(xcb_input_gesture_swipe_begin_event_t);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::uint8_t opcode = data[0];
    GestureSwipeContacts contacts;
    for (std::size_t offset = 1; offset < size; offset += kEventSize) {
        // A short last event is padded with zeros, as a reader of a whole event would see it.
        xcb_input_gesture_swipe_begin_event_t event{};
        std::memcpy(&event, data + offset, std::min(kEventSize, size - offset));
        const std::optional<GestureSwipeReport> report =
            readGestureSwipe(reinterpret_cast<const xcb_generic_event_t&>(event), opcode);
        if (!report) continue;
        LUMEVA_FUZZ_CHECK(event.extension == opcode);
        TouchpadFrame frame;
        switch (report->phase) {
        case GestureSwipeReport::Phase::begin: frame = contacts.begin(report->fingers, report->timeMs); break;
        case GestureSwipeReport::Phase::update:
            frame = contacts.update(report->fingers, report->dy, report->timeMs);
            break;
        case GestureSwipeReport::Phase::end:
            frame = contacts.end();
            LUMEVA_FUZZ_CHECK(frame.empty());
            break;
        }
        LUMEVA_FUZZ_CHECK(frame.size() <= 10);
        for (std::size_t i = 0; i < frame.size(); ++i) {
            LUMEVA_FUZZ_CHECK(frame[i].id == static_cast<std::int32_t>(i));
            LUMEVA_FUZZ_CHECK(std::isfinite(frame[i].y) && std::isfinite(frame[i].vy));
            LUMEVA_FUZZ_CHECK(frame[i].y == frame[0].y && frame[i].vy == frame[0].vy);
        }
    }
    return 0;
}
