#include "platform/x11/X11MediaKeyGrab.h"
#include "platform/x11/X11Session.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcMediaKeys, "com.ardwent.halvern.mediakeys")

namespace {

// XF86 keysyms of the media row.
xcb_keysym_t keysym(MediaKey key)
{
    switch (key) {
    case MediaKey::raiseVolume: return XKB_KEY_XF86AudioRaiseVolume;
    case MediaKey::lowerVolume: return XKB_KEY_XF86AudioLowerVolume;
    case MediaKey::mute: return XKB_KEY_XF86AudioMute;
    case MediaKey::brightnessUp: return XKB_KEY_XF86MonBrightnessUp;
    case MediaKey::brightnessDown: return XKB_KEY_XF86MonBrightnessDown;
    }
    return XCB_NO_SYMBOL;
}

std::size_t indexOf(MediaKey key)
{
    return static_cast<std::size_t>(std::find(std::begin(kAllMediaKeys), std::end(kAllMediaKeys), key) -
                                    std::begin(kAllMediaKeys));
}

}  // namespace

std::unique_ptr<MediaKeyGrab> MediaKeyGrab::create()
{
    const std::optional<QtX11Root> x11 = qtX11Root();
    if (!x11) {
        qCInfo(lcMediaKeys) << "not an X11 session: the media keys stay with the desktop";
        return std::make_unique<UnavailableMediaKeyGrab>();
    }
    return std::make_unique<X11MediaKeyGrab>(x11->connection, x11->root);
}

X11MediaKeyGrab::X11MediaKeyGrab(xcb_connection_t* connection, xcb_window_t root, QObject* parent)
    : MediaKeyGrab(parent)
    , connection_(connection)
    , root_(root)
    , keyboard_(connection)
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

// The connection is Qt's: it is touched only while the application, and so the connection, lives.
X11MediaKeyGrab::~X11MediaKeyGrab()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
        if (held_ != MediaKeys()) grab({});
    }
}

MediaKeys X11MediaKeyGrab::grab(MediaKeys keys)
{
    if (keys == held_) return held_;
    bool released = false;
    for (MediaKey key : kAllMediaKeys) {
        if (held_.testFlag(key) && !keys.testFlag(key)) {
            letGo(key);
            released = true;
        }
    }
    for (MediaKey key : kAllMediaKeys) {
        if (keys.testFlag(key) && !held_.testFlag(key) && take(key)) held_ |= key;
    }
    if (released) {
        // Keys let go are free for other programs once this returns: wait for the server.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    } else {
        xcb_flush(connection_);
    }
    return held_;
}

// One grab per keycode under AnyModifier: every combination of modifiers at once, and all or
// nothing, as the server refuses the whole request when another client holds any combination.
bool X11MediaKeyGrab::take(MediaKey key)
{
    const std::vector<xcb_keycode_t> codes = keyboard_.keycodes(keysym(key));
    knownCodes_[indexOf(key)] = codes;
    if (codes.empty()) return false;  // not on this keyboard
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t code : codes) {
        cookies.push_back(xcb_grab_key_checked(connection_, false, root_, XCB_MOD_MASK_ANY, code, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
    }
    std::vector<xcb_keycode_t>& grabbed = grabbed_[indexOf(key)];
    bool refused = false;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookies[i])) {
            if (error->error_code != kXBadAccess) {
                qCWarning(lcMediaKeys) << "grabbing keycode" << codes[i] << "failed with X error" << error->error_code;
            }
            std::free(error);
            refused = true;
        } else {
            grabbed.push_back(codes[i]);
        }
    }
    if (refused) letGo(key);
    return !refused;
}

void X11MediaKeyGrab::letGo(MediaKey key)
{
    std::vector<xcb_keycode_t>& grabbed = grabbed_[indexOf(key)];
    for (xcb_keycode_t code : grabbed) xcb_ungrab_key(connection_, code, root_, XCB_MOD_MASK_ANY);
    grabbed.clear();
    held_ &= ~MediaKeys(key);
}

// The server reports a new mapping also when typing moves to another keyboard; only a key that
// now sits on other keycodes is let go and taken again.
void X11MediaKeyGrab::remap()
{
    bool moved = false;
    for (MediaKey key : kAllMediaKeys) {
        std::vector<xcb_keycode_t> codes = keyboard_.keycodes(keysym(key));
        if (codes == knownCodes_[indexOf(key)]) continue;
        knownCodes_[indexOf(key)] = std::move(codes);
        if (held_.testFlag(key)) letGo(key);
        moved = true;
    }
    if (!moved) return;
    qCDebug(lcMediaKeys) << "media keys moved to other keycodes: taking them again";
    xcb_flush(connection_);
    emit mappingChanged();
}

bool X11MediaKeyGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & ~0x80;
    switch (type) {
    case XCB_KEY_PRESS: return handleKey(*reinterpret_cast<const xcb_key_press_event_t*>(event), true);
    case XCB_KEY_RELEASE: return handleKey(*reinterpret_cast<const xcb_key_release_event_t*>(event), false);
    default:
        // Keys not held are looked up afresh when next taken.
        if (keyboard_.followMappingChange(*event) && held_ != MediaKeys()) remap();
        return false;  // Qt follows the mapping too
    }
}

bool X11MediaKeyGrab::handleKey(const xcb_key_press_event_t& event, bool press)
{
    if (event.event != root_ || held_ == MediaKeys()) return false;
    for (MediaKey key : kAllMediaKeys) {
        const std::vector<xcb_keycode_t>& grabbed = grabbed_[indexOf(key)];
        if (std::find(grabbed.begin(), grabbed.end(), event.detail) == grabbed.end()) continue;
        if (press) {
            Qt::KeyboardModifiers modifiers;
            if (event.state & XCB_MOD_MASK_SHIFT) modifiers |= Qt::ShiftModifier;
            if (event.state & keyboard_.altMask()) modifiers |= Qt::AltModifier;
            emit pressed(key, modifiers);
        }
        return true;
    }
    return false;
}
