#pragma once

#include <QList>
#include <QPoint>

#include <xcb/xcb.h>

#include <optional>

// The atoms that name the messages a drag source sends the drop target it is over.
struct XdndMessageTypes {
    xcb_atom_t enter = XCB_ATOM_NONE;
    xcb_atom_t position = XCB_ATOM_NONE;
    xcb_atom_t leave = XCB_ATOM_NONE;
    xcb_atom_t drop = XCB_ATOM_NONE;
};

// One message of a drag source to a drop target, as far as the drop target needs it.
struct XdndMessage {
    enum class Kind { enter, position, leave, drop };
    Kind kind = Kind::enter;
    xcb_window_t source = XCB_WINDOW_NONE;
    // enter: the source has more types than the message holds and lists them all on its window
    // (XdndTypeList); else `types` holds up to three.
    bool typesListed = false;
    QList<xcb_atom_t> types;
    // position: where the pointer is, on the root window (device pixels), and the drag's time
    // there, the time to ask the source for its data at.
    QPoint position;
    xcb_timestamp_t time = XCB_CURRENT_TIME;

    friend bool operator==(const XdndMessage&, const XdndMessage&) = default;
};

// Reads a client message sent to `target`, whoever sent it: none unless it is a drag source's
// enter, position, leave or drop of 32-bit data naming a source window.
std::optional<XdndMessage> readXdndMessage(const xcb_client_message_event_t& event, xcb_window_t target,
                                           const XdndMessageTypes& types);
