#include "platform/x11/X11NaturalScrolling.h"

#include <QGuiApplication>
#include <QInputDevice>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t propertyAtom(xcb_connection_t* connection)
{
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom != XCB_ATOM_NONE) return atom;
    static constexpr char name[] = "libinput Natural Scrolling Enabled";
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr), &std::free);
    if (reply) atom = reply->atom;
    return atom;
}

}  // namespace

const NaturalScrolling& NaturalScrolling::system()
{
    static const X11NaturalScrolling scrolling;
    return scrolling;
}

bool X11NaturalScrolling::isEnabled(const QInputDevice* device) const
{
    if (!device) return false;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // On X11 a device's system id is its XInput device id.
    const qint64 id = device->systemId();
    if (!connection || id < 2 || id > 0xffff) return false;
    const xcb_atom_t property = propertyAtom(connection);
    if (property == XCB_ATOM_NONE) return false;
    const Reply<xcb_input_xi_get_property_reply_t> reply(
        xcb_input_xi_get_property_reply(connection,
                                        xcb_input_xi_get_property(connection, xcb_input_device_id_t(id), 0, property,
                                                                  XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
                                        nullptr),
        &std::free);
    // A device without the property (not libinput's, or gone) scrolls the traditional way.
    if (!reply || reply->format != 8 || reply->num_items < 1) return false;
    return *static_cast<const std::uint8_t*>(xcb_input_xi_get_property_items(reply.get())) != 0;
}
