#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

struct _XCBKeySymbols;

// The keyboard as an X connection sees it: which keycodes give a keysym, which modifier bits
// Alt, Super and Num Lock sit on (from the server's modifier map), and whether an event says
// the keys moved — a core MappingNotify, or XKEYBOARD's new-keyboard and map notices, which an
// XKB-aware connection such as Qt's receives in its place. The map is read when first asked
// and again after a mapping change, not before.
class X11KeyboardMap {
public:
    explicit X11KeyboardMap(xcb_connection_t* connection);
    ~X11KeyboardMap();
    X11KeyboardMap(const X11KeyboardMap&) = delete;
    X11KeyboardMap& operator=(const X11KeyboardMap&) = delete;

    // The keycodes that give `keysym` in the current mapping, sorted, each once.
    std::vector<xcb_keycode_t> keycodes(xcb_keysym_t keysym);
    // The key's symbol at the base level of the first group: what the key is, whatever else is
    // held; XCB_NO_SYMBOL for a key without one.
    xcb_keysym_t keysym(xcb_keycode_t keycode);
    // The key's symbol at a column of the mapping (0 plain, 1 Shift, 2 and 3 the second group's).
    xcb_keysym_t keysymAt(xcb_keycode_t keycode, int column);

    std::uint16_t altMask() { return loaded().altMask_; }
    std::uint16_t superMask() { return loaded().superMask_; }
    std::uint16_t numLockMask() { return loaded().numLockMask_; }

    // Whether `event` says the keys moved; the map is then read again when next asked.
    bool followMappingChange(const xcb_generic_event_t& event);

private:
    X11KeyboardMap& loaded();
    void readModifierMapping();

    xcb_connection_t* connection_;
    _XCBKeySymbols* symbols_ = nullptr;
    bool stale_ = true;
    std::uint8_t xkbFirstEvent_ = 0;  // 0 without the XKEYBOARD extension
    std::uint16_t altMask_ = XCB_MOD_MASK_1;
    std::uint16_t superMask_ = XCB_MOD_MASK_4;
    std::uint16_t numLockMask_ = XCB_MOD_MASK_2;
};
