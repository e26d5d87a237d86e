#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

#include <initializer_list>
#include <optional>

// The test's hand on the keyboard of an X display: keys pressed and released with XTest, as a
// real keyboard presses them, so that passive grabs take them. Keys are named by keysym and
// looked up in the display's current mapping. Each call returns once the server has handled it.
class XTestKeyboard final {
public:
    explicit XTestKeyboard(const QByteArray& displayName);
    ~XTestKeyboard();
    XTestKeyboard(const XTestKeyboard&) = delete;
    XTestKeyboard& operator=(const XTestKeyboard&) = delete;

    bool isOpen() const;

    // The first keycode that gives `keysym` now; none when no key does.
    std::optional<xcb_keycode_t> keycode(xcb_keysym_t keysym) const;
    void press(xcb_keycode_t keycode);
    void release(xcb_keycode_t keycode);
    // Presses and releases `keysym` while the keys of `held` are down; false when a key is missing.
    [[nodiscard]] bool tap(xcb_keysym_t keysym, std::initializer_list<xcb_keysym_t> held = {});

private:
    void fake(std::uint8_t type, xcb_keycode_t keycode);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};
