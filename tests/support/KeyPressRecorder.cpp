#include "KeyPressRecorder.h"

#include <xkbcommon/xkbcommon-keysyms.h>

KeyPressRecorder::KeyPressRecorder(const QByteArray& displayName)
    : connection_(displayName)
    , keyboard_(connection_.get())
{
    connection_.setEventHandler([this](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_KEY_PRESS) return;
        const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
        const xcb_keysym_t keysym = keyboard_.keysym(press.detail);
        if (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) return;  // a modifier going down
        const std::uint16_t held = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        presses.append({press.event, keysym, static_cast<std::uint16_t>(press.state & held)});
    });
}

void KeyPressRecorder::watch(xcb_window_t window)
{
    const std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
    xcb_change_window_attributes(connection_.get(), window, XCB_CW_EVENT_MASK, &mask);
    connection_.sync();
}
