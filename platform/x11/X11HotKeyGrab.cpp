#include "platform/x11/X11HotKeyGrab.h"

#include "platform/SessionType.h"
#include "platform/x11/X11Session.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcHotKeyGrab, "com.ardwent.halvern.hotkey")

std::unique_ptr<HotKeyGrab> HotKeyGrab::onX11()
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
    , keyboard_(connection)
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

// The connection is Qt's: it is touched only while the application, and so the connection, lives.
// XWayland hands a client only the keys typed into its own clients' windows.
bool X11HotKeyGrab::hearsEveryWindow() const { return !isWaylandSession(); }

X11HotKeyGrab::~X11HotKeyGrab()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
        for (auto& [id, held] : held_) letGo(held);
        xcb_flush(connection_);
    }
}

bool X11HotKeyGrab::grab(int id, HotKey key)
{
    ungrab(id);
    Held held{.key = key};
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

std::vector<std::uint16_t> X11HotKeyGrab::lockVariants(std::uint16_t mask, std::uint16_t numLock)
{
    std::vector<std::uint16_t> variants{mask, std::uint16_t(mask | XCB_MOD_MASK_LOCK)};
    if (numLock != 0 && numLock != XCB_MOD_MASK_LOCK) {
        variants.push_back(std::uint16_t(mask | numLock));
        variants.push_back(std::uint16_t(mask | numLock | XCB_MOD_MASK_LOCK));
    }
    return variants;
}

// Every variant on every keycode of the key, all or nothing: a variant another client holds
// (BadAccess) leaves the key to it.
std::uint16_t X11HotKeyGrab::maskOf(const HotKey& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers;
    return (modifiers.testFlag(Qt::ShiftModifier) ? XCB_MOD_MASK_SHIFT : 0) |
           (modifiers.testFlag(Qt::ControlModifier) ? XCB_MOD_MASK_CONTROL : 0) |
           (modifiers.testFlag(Qt::AltModifier) ? keyboard_.altMask() : 0) |
           (modifiers.testFlag(Qt::MetaModifier) ? keyboard_.superMask() : 0);
}

bool X11HotKeyGrab::take(Held& held)
{
    held.mask = maskOf(held.key);
    held.numLock = keyboard_.numLockMask();
    const std::vector<xcb_keycode_t> codes = keyboard_.keycodes(held.key.keysym);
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
        for (std::uint16_t mask : lockVariants(held.mask, held.numLock)) {
            requests.push_back({code, mask,
                                xcb_grab_key_checked(connection_, false, root_, mask, code, XCB_GRAB_MODE_ASYNC,
                                                     XCB_GRAB_MODE_ASYNC)});
        }
    }
    bool refused = false;
    for (const Request& request : requests) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, request.cookie)) {
            if (error->error_code == kXBadAccess) {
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
        for (std::uint16_t mask : lockVariants(held.mask, held.numLock)) xcb_ungrab_key(connection_, code, root_, mask);
        down_.erase(code);
    }
    held.keycodes.clear();
}

// The server reports a new mapping also when typing moves to another keyboard: only a hot key
// that now sits on other keycodes or modifier bits is let go and taken again.
void X11HotKeyGrab::remap()
{
    for (auto it = held_.begin(); it != held_.end();) {
        Held& held = it->second;
        if (held.mask == maskOf(held.key) && held.numLock == keyboard_.numLockMask() &&
            held.keycodes == keyboard_.keycodes(held.key.keysym)) {
            ++it;
            continue;
        }
        letGo(held);  // under the keycodes and bits it was taken with
        if (take(held)) {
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
    if (keyboard_.followMappingChange(*event)) {
        if (!held_.empty()) remap();
        return false;  // Qt follows the mapping too
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    const auto& key = *reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (key.event != root_) return false;
    const std::uint16_t locks = XCB_MOD_MASK_LOCK | keyboard_.numLockMask();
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
