#include "XTestPointer.h"

#include <xcb/xtest.h>

#include <cstdlib>

XTestPointer::XTestPointer(const QByteArray& displayName)
    : connection_(xcb_connect(displayName.constData(), nullptr))
{
    if (!isOpen()) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XTestPointer::~XTestPointer() { xcb_disconnect(connection_); }

bool XTestPointer::isOpen() const { return xcb_connection_has_error(connection_) == 0; }

void XTestPointer::moveTo(QPoint position) { fake(XCB_MOTION_NOTIFY, 0, position); }

void XTestPointer::warpTo(QPoint position)
{
    if (!isOpen()) return;
    xcb_warp_pointer(connection_, XCB_WINDOW_NONE, root_, 0, 0, 0, 0, static_cast<std::int16_t>(position.x()),
                     static_cast<std::int16_t>(position.y()));
    sync();
}

void XTestPointer::press(int button) { fake(XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button)); }

void XTestPointer::release(int button) { fake(XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button)); }

void XTestPointer::click(int button)
{
    press(button);
    release(button);
}

void XTestPointer::fake(std::uint8_t type, std::uint8_t detail, QPoint position)
{
    if (!isOpen()) return;
    xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(position.x()),
                        static_cast<std::int16_t>(position.y()), 0);
    sync();
}

void XTestPointer::sync()
{
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}
