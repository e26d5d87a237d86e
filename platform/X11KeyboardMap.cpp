#include "platform/X11KeyboardMap.h"

#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr xcb_keysym_t kAltL = 0xffe9;
constexpr xcb_keysym_t kAltR = 0xffea;
constexpr xcb_keysym_t kSuperL = 0xffeb;
constexpr xcb_keysym_t kSuperR = 0xffec;
constexpr xcb_keysym_t kNumLock = 0xff7f;
// The kinds of XKEYBOARD events (the second byte of each) that say the keys moved.
constexpr std::uint8_t kXkbNewKeyboardNotify = 0;
constexpr std::uint8_t kXkbMapNotify = 1;

std::uint8_t xkbFirstEvent(xcb_connection_t* connection)
{
    constexpr char name[] = "XKEYBOARD";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(connection, xcb_query_extension(connection, std::strlen(name), name), nullptr);
    const std::uint8_t first = reply && reply->present ? reply->first_event : 0;
    std::free(reply);
    return first;
}

}  // namespace

X11KeyboardMap::X11KeyboardMap(xcb_connection_t* connection)
    : connection_(connection)
    , symbols_(xcb_key_symbols_alloc(connection))
    , xkbFirstEvent_(xkbFirstEvent(connection))
{
    readModifierMapping();
}

X11KeyboardMap::~X11KeyboardMap() { xcb_key_symbols_free(symbols_); }

std::vector<xcb_keycode_t> X11KeyboardMap::keycodes(xcb_keysym_t keysym) const
{
    std::vector<xcb_keycode_t> codes;
    xcb_keycode_t* found = symbols_ ? xcb_key_symbols_get_keycode(symbols_, keysym) : nullptr;
    for (xcb_keycode_t* code = found; code && *code != XCB_NO_SYMBOL; ++code) codes.push_back(*code);
    std::free(found);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

bool X11KeyboardMap::isMappingChange(const xcb_generic_event_t& event) const
{
    const std::uint8_t type = event.response_type & ~0x80;
    if (type == XCB_MAPPING_NOTIFY)
        return reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request != XCB_MAPPING_POINTER;
    if (xkbFirstEvent_ == 0 || type != xkbFirstEvent_) return false;
    // The XKEYBOARD events share one code; their kind is the second byte.
    const std::uint8_t kind = reinterpret_cast<const std::uint8_t*>(&event)[1];
    return kind == kXkbNewKeyboardNotify || kind == kXkbMapNotify;
}

void X11KeyboardMap::reload()
{
    xcb_key_symbols_free(symbols_);
    symbols_ = xcb_key_symbols_alloc(connection_);
    readModifierMapping();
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
            if (!alt && (sym == kAltL || sym == kAltR)) {
                altMask_ = bit;
                alt = true;
            } else if (!super && (sym == kSuperL || sym == kSuperR)) {
                superMask_ = bit;
                super = true;
            } else if (!numLock && sym == kNumLock) {
                numLockMask_ = bit;
                numLock = true;
            }
        }
    }
    std::free(reply);
}
