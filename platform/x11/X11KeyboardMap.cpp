#include "platform/x11/X11KeyboardMap.h"

#include "platform/x11/XcbXkb.h"

#include <xcb/xcb_keysyms.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The connection keeps what the server said of the extension, so this costs a round trip at
// most once (Qt's connection has asked already).
std::uint8_t xkbFirstEvent(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* reply = xcb_get_extension_data(connection, &xcb_xkb_id);
    return reply && reply->present ? reply->first_event : 0;
}

}  // namespace

X11KeyboardMap::X11KeyboardMap(xcb_connection_t* connection)
    : connection_(connection)
    , xkbFirstEvent_(xkbFirstEvent(connection))
{
}

X11KeyboardMap::~X11KeyboardMap() { xcb_key_symbols_free(symbols_); }

std::vector<xcb_keycode_t> X11KeyboardMap::keycodes(xcb_keysym_t keysym)
{
    loaded();
    std::vector<xcb_keycode_t> codes;
    xcb_keycode_t* found = symbols_ ? xcb_key_symbols_get_keycode(symbols_, keysym) : nullptr;
    for (xcb_keycode_t* code = found; code && *code != XCB_NO_SYMBOL; ++code) codes.push_back(*code);
    std::free(found);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

xcb_keysym_t X11KeyboardMap::keysym(xcb_keycode_t keycode)
{
    loaded();
    return symbols_ ? xcb_key_symbols_get_keysym(symbols_, keycode, 0) : XCB_NO_SYMBOL;
}

xcb_keysym_t X11KeyboardMap::keysymAt(xcb_keycode_t keycode, int column)
{
    loaded();
    return symbols_ ? xcb_key_symbols_get_keysym(symbols_, keycode, column) : XCB_NO_SYMBOL;
}

bool X11KeyboardMap::followMappingChange(const xcb_generic_event_t& event)
{
    const std::uint8_t type = event.response_type & ~0x80;
    bool moved = false;
    if (type == XCB_MAPPING_NOTIFY) {
        moved = reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request != XCB_MAPPING_POINTER;
    } else if (xkbFirstEvent_ != 0 && type == xkbFirstEvent_) {
        // The XKEYBOARD events share one code; their kind is the second byte.
        const std::uint8_t kind = reinterpret_cast<const std::uint8_t*>(&event)[1];
        moved = kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY;
    }
    if (moved) stale_ = true;
    return moved;
}

X11KeyboardMap& X11KeyboardMap::loaded()
{
    if (!stale_) return *this;
    stale_ = false;
    xcb_key_symbols_free(symbols_);
    symbols_ = xcb_key_symbols_alloc(connection_);
    readModifierMapping();
    return *this;
}

void X11KeyboardMap::readModifierMapping()
{
    altMask_ = XCB_MOD_MASK_1;
    superMask_ = XCB_MOD_MASK_4;
    numLockMask_ = XCB_MOD_MASK_2;
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
    if (!reply || !symbols_) {
        std::free(reply);
        return;
    }
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    bool alt = false;
    bool super = false;
    bool numLock = false;
    // Mod1 to Mod5 only: Shift, Lock and Control keep their fixed bits.
    for (int modifier = 3; modifier < 8; ++modifier) {
        const auto bit = static_cast<std::uint16_t>(1u << modifier);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            if (code == 0) continue;
            const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols_, code, 0);
            if (!alt && (sym == XKB_KEY_Alt_L || sym == XKB_KEY_Alt_R)) {
                altMask_ = bit;
                alt = true;
            } else if (!super && (sym == XKB_KEY_Super_L || sym == XKB_KEY_Super_R)) {
                superMask_ = bit;
                super = true;
            } else if (!numLock && sym == XKB_KEY_Num_Lock) {
                numLockMask_ = bit;
                numLock = true;
            }
        }
    }
    std::free(reply);
}
