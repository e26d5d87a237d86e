// Client messages other programs send the pointer monitor's drop target, one per message's size
// in bytes, the first four bytes naming the atoms of the drag's enter, position, leave and drop.
#include "FuzzInput.h"

#include "platform/x11/XdndMessage.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t kMessageSize = sizeof(xcb_client_message_event_t);
constexpr xcb_window_t kTarget = 0x1e00003;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    const XdndMessageTypes types{data[0], data[1], data[2], data[3]};
    for (std::size_t offset = 4; offset < size; offset += kMessageSize) {
        // A short last message is padded with zeros, as a reader of a whole event would see it.
        xcb_client_message_event_t event{};
        std::memcpy(&event, data + offset, std::min(kMessageSize, size - offset));
        const std::optional<XdndMessage> message = readXdndMessage(event, kTarget, types);
        if (!message) continue;
        LUMEVA_FUZZ_CHECK(event.window == kTarget && event.format == 32 && message->source != XCB_WINDOW_NONE);
        LUMEVA_FUZZ_CHECK(message->types.size() <= 3);
        LUMEVA_FUZZ_CHECK(!message->typesListed || message->types.isEmpty());
        LUMEVA_FUZZ_CHECK(message->kind != XdndMessage::Kind::enter || event.type == types.enter);
        LUMEVA_FUZZ_CHECK(message->position.x() >= 0 && message->position.y() >= 0);
    }
    return 0;
}
