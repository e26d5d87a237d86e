#include "XTestKeyboard.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

XTestKeyboard::XTestKeyboard(const QByteArray& displayName)
    : connection_(xcb_connect(displayName.constData(), nullptr))
{
    if (!isOpen()) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XTestKeyboard::~XTestKeyboard() { xcb_disconnect(connection_); }

bool XTestKeyboard::isOpen() const { return xcb_connection_has_error(connection_) == 0; }

std::optional<xcb_keycode_t> XTestKeyboard::keycode(xcb_keysym_t keysym) const
{
    // Read afresh each time: the test may have changed the mapping.
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
    xcb_keycode_t* codes = symbols ? xcb_key_symbols_get_keycode(symbols, keysym) : nullptr;
    std::optional<xcb_keycode_t> first;
    if (codes && *codes != XCB_NO_SYMBOL) first = *codes;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return first;
}

void XTestKeyboard::press(xcb_keycode_t keycode) { fake(XCB_KEY_PRESS, keycode); }

void XTestKeyboard::release(xcb_keycode_t keycode) { fake(XCB_KEY_RELEASE, keycode); }

bool XTestKeyboard::tap(xcb_keysym_t keysym, std::initializer_list<xcb_keysym_t> held)
{
    const std::optional<xcb_keycode_t> key = keycode(keysym);
    std::vector<xcb_keycode_t> modifiers;
    for (xcb_keysym_t sym : held) {
        const std::optional<xcb_keycode_t> code = keycode(sym);
        if (!code) return false;
        modifiers.push_back(*code);
    }
    if (!key) return false;
    for (xcb_keycode_t code : modifiers) press(code);
    press(*key);
    release(*key);
    for (auto code = modifiers.rbegin(); code != modifiers.rend(); ++code) release(*code);
    return true;
}

void XTestKeyboard::fake(std::uint8_t type, xcb_keycode_t keycode)
{
    if (!isOpen()) return;
    xcb_test_fake_input(connection_, type, keycode, XCB_CURRENT_TIME, root_, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}
