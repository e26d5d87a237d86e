// The X events that reach Qt's connection, one event per kEventSize bytes after a first byte
// naming the XInput extension's opcode, read for the presses of a wheel's buttons.
#include "FuzzInput.h"

#include "platform/x11/X11WheelNotches.h"

#include <xcb/xinput.h>

#include <cmath>
#include <cstring>

namespace {
constexpr std::size_t kEventSize = sizeof(xcb_input_button_press_event_t);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::uint8_t opcode = data[0];
    for (std::size_t offset = 1; offset < size; offset += kEventSize) {
        // A short last event is padded with zeros, as a reader of a whole event would see it.
        xcb_input_button_press_event_t event{};
        std::memcpy(&event, data + offset, std::min(kEventSize, size - offset));
        const std::optional<WheelButtonPress> press =
            readWheelButtonPress(reinterpret_cast<const xcb_generic_event_t&>(event), opcode);
        if (!press) continue;
        LUMEVA_FUZZ_CHECK(press->steps == 1 || press->steps == -1);
        LUMEVA_FUZZ_CHECK(std::isfinite(press->x) && std::isfinite(press->y));
        const std::uint8_t type = event.response_type & 0x7f;
        LUMEVA_FUZZ_CHECK(type == XCB_BUTTON_PRESS || (type == XCB_GE_GENERIC && event.extension == opcode));
    }
    return 0;
}
