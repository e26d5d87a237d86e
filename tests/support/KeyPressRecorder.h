#pragma once

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11KeyboardMap.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

// The presses of keys other than modifiers that reach chosen windows of an X display, as the windows' program receives
// them: which window, which key (its base keysym) and which of Shift, Control and Alt were held.
class KeyPressRecorder final {
public:
    struct Press {
        xcb_window_t window = XCB_WINDOW_NONE;
        xcb_keysym_t keysym = 0;
        std::uint16_t modifiers = 0;  // of XCB_MOD_MASK_SHIFT, _CONTROL and _1 (Alt)
        friend bool operator==(const Press&, const Press&) = default;
    };

    explicit KeyPressRecorder(const QByteArray& displayName);

    bool isOpen() const { return connection_.isOpen(); }
    // Records the key presses `window` receives from now on.
    void watch(xcb_window_t window);

    QList<Press> presses;

private:
    X11Connection connection_;
    X11KeyboardMap keyboard_;
};
