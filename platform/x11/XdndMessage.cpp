#include "platform/x11/XdndMessage.h"

std::optional<XdndMessage> readXdndMessage(const xcb_client_message_event_t& event, xcb_window_t target,
                                           const XdndMessageTypes& types)
{
    if (event.window != target || target == XCB_WINDOW_NONE || event.format != 32 || event.type == XCB_ATOM_NONE)
        return std::nullopt;
    XdndMessage message;
    message.source = event.data.data32[0];
    if (message.source == XCB_WINDOW_NONE) return std::nullopt;
    if (event.type == types.enter) {
        message.kind = XdndMessage::Kind::enter;
        message.typesListed = event.data.data32[1] & 1;
        if (!message.typesListed) {
            for (int i = 2; i < 5; ++i)
                if (event.data.data32[i] != XCB_ATOM_NONE) message.types.append(event.data.data32[i]);
        }
    } else if (event.type == types.position) {
        message.kind = XdndMessage::Kind::position;
        // x in the high half, y in the low one.
        const std::uint32_t at = event.data.data32[2];
        message.position = QPoint(int(at >> 16), int(at & 0xffff));
        message.time = event.data.data32[3];
    } else if (event.type == types.leave) {
        message.kind = XdndMessage::Kind::leave;
    } else if (event.type == types.drop) {
        message.kind = XdndMessage::Kind::drop;
    } else {
        return std::nullopt;
    }
    return message;
}
