#include "platform/X11HotKeyGrab.h"

#include "platform/X11Session.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcHotKeyGrab, "com.ardwent.halvern.hotkey")

namespace {

constexpr xcb_keysym_t kAltL = 0xffe9;
constexpr xcb_keysym_t kAltR = 0xffea;
constexpr xcb_keysym_t kSuperL = 0xffeb;
constexpr xcb_keysym_t kSuperR = 0xffec;
constexpr xcb_keysym_t kNumLock = 0xff7f;
constexpr std::uint8_t kBadAccess = 10;

}  // namespace

std::unique_ptr<HotKeyGrab> HotKeyGrab::create()
{
    const std::optional<QtX11Root> x11 = qtX11Root();
    if (!x11) {
        qCInfo(lcHotKeyGrab) << "not an X11 session: no global hot key";
        return std::make_unique<UnavailableHotKeyGrab>();
    }
    return std::make_unique<X11HotKeyGrab>(x11->connection, x11->root);
}

X11HotKeyGrab::X11HotKeyGrab(xcb_connection_t* connection, xcb_window_t root, QObject* parent)
    : HotKeyGrab(parent)
    , connection_(connection)
    , root_(root)
    , symbols_(xcb_key_symbols_alloc(connection))
{
    readModifierMapping();
    if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

// The connection is Qt's: it is touched only while the application, and so the connection, lives.
X11HotKeyGrab::~X11HotKeyGrab()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
        for (auto& [id, held] : held_) letGo(held);
        xcb_flush(connection_);
    }
    xcb_key_symbols_free(symbols_);
}

bool X11HotKeyGrab::grab(int id, HotKey key)
{
    ungrab(id);
    Held held{key, 0, {}};
    const bool taken = take(held);
    if (taken) held_.emplace(id, std::move(held));
    xcb_flush(connection_);
    return taken;
}

void X11HotKeyGrab::ungrab(int id)
{
    const auto found = held_.find(id);
    if (found == held_.end()) return;
    letGo(found->second);
    held_.erase(found);
    xcb_flush(connection_);
}

std::vector<std::uint16_t> X11HotKeyGrab::lockVariants(std::uint16_t mask) const
{
    std::vector<std::uint16_t> variants{mask, std::uint16_t(mask | XCB_MOD_MASK_LOCK)};
    if (numLockMask_ != 0 && numLockMask_ != XCB_MOD_MASK_LOCK) {
        variants.push_back(std::uint16_t(mask | numLockMask_));
        variants.push_back(std::uint16_t(mask | numLockMask_ | XCB_MOD_MASK_LOCK));
    }
    return variants;
}

// Every variant on every keycode of the key, all or nothing: a variant another client holds
// (BadAccess) leaves the key to it.
bool X11HotKeyGrab::take(Held& held)
{
    const Qt::KeyboardModifiers modifiers = held.key.modifiers;
    held.mask = (modifiers.testFlag(Qt::ShiftModifier) ? XCB_MOD_MASK_SHIFT : 0) |
                (modifiers.testFlag(Qt::ControlModifier) ? XCB_MOD_MASK_CONTROL : 0) |
                (modifiers.testFlag(Qt::AltModifier) ? altMask_ : 0) |
                (modifiers.testFlag(Qt::MetaModifier) ? superMask_ : 0);
    std::vector<xcb_keycode_t> codes;
    xcb_keycode_t* found = symbols_ ? xcb_key_symbols_get_keycode(symbols_, held.key.keysym) : nullptr;
    for (xcb_keycode_t* code = found; code && *code != XCB_NO_SYMBOL; ++code) codes.push_back(*code);
    std::free(found);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    if (codes.empty()) {
        qCInfo(lcHotKeyGrab) << "no key gives keysym" << Qt::hex << held.key.keysym;
        return false;
    }
    struct Request {
        xcb_keycode_t code;
        std::uint16_t mask;
        xcb_void_cookie_t cookie;
    };
    std::vector<Request> requests;
    for (xcb_keycode_t code : codes) {
        for (std::uint16_t mask : lockVariants(held.mask)) {
            requests.push_back({code, mask,
                                xcb_grab_key_checked(connection_, false, root_, mask, code, XCB_GRAB_MODE_ASYNC,
                                                     XCB_GRAB_MODE_ASYNC)});
        }
    }
    bool refused = false;
    for (const Request& request : requests) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, request.cookie)) {
            if (error->error_code == kBadAccess) {
                qCWarning(lcHotKeyGrab) << "keycode" << request.code << "with modifiers" << Qt::hex << request.mask
                                        << "is held by another program (BadAccess)";
            } else {
                qCWarning(lcHotKeyGrab) << "grabbing keycode" << request.code << "failed with X error"
                                        << error->error_code;
            }
            std::free(error);
            refused = true;
        }
    }
    held.keycodes = codes;
    if (refused) letGo(held);
    return !refused;
}

void X11HotKeyGrab::letGo(Held& held)
{
    // Ungrabbing a variant this client never took is harmless: the server ignores it.
    for (xcb_keycode_t code : held.keycodes) {
        for (std::uint16_t mask : lockVariants(held.mask)) xcb_ungrab_key(connection_, code, root_, mask);
        down_.erase(code);
    }
    held.keycodes.clear();
}

void X11HotKeyGrab::readModifierMapping()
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

void X11HotKeyGrab::remap()
{
    xcb_key_symbols_free(symbols_);
    symbols_ = xcb_key_symbols_alloc(connection_);
    for (auto& [id, held] : held_) letGo(held);
    readModifierMapping();
    for (auto it = held_.begin(); it != held_.end();) {
        if (take(it->second)) {
            ++it;
        } else {
            qCWarning(lcHotKeyGrab) << "hot key" << it->first << "lost with the new keyboard mapping";
            it = held_.erase(it);
        }
    }
    xcb_flush(connection_);
}

bool X11HotKeyGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & ~0x80;
    if (type == XCB_MAPPING_NOTIFY) {
        const auto& mapping = *reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
        if (mapping.request != XCB_MAPPING_POINTER && !held_.empty()) remap();
        return false;  // Qt follows the mapping too
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    const auto& key = *reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (key.event != root_) return false;
    const std::uint16_t locks = XCB_MOD_MASK_LOCK | numLockMask_;
    for (const auto& [id, held] : held_) {
        if (std::find(held.keycodes.begin(), held.keycodes.end(), key.detail) == held.keycodes.end()) continue;
        if (type == XCB_KEY_RELEASE) {
            down_.erase(key.detail);
            return true;
        }
        if ((key.state & 0xff & ~locks) != held.mask) continue;
        if (down_.insert(key.detail).second) {
            const int pressedId = id;  // the map may change under the signal
            emit pressed(pressedId);
        }
        return true;
    }
    return false;
}
