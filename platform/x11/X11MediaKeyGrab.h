#pragma once

#include "platform/MediaKeyGrab.h"
#include "platform/x11/X11KeyboardMap.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <vector>

// Media keys taken with passive key grabs on the root window, under any modifiers (Lock and
// NumLock among them), made and read on the application's own X connection: a passive grab
// changes nothing of what the connection selected on the root window, and the grabbed keys'
// events come to the native event filter. A key whose grab another client holds (BadAccess)
// is let go whole, on every keycode it sits on.
class X11MediaKeyGrab final : public MediaKeyGrab, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Grabs on `root` of `connection`, which must be the one the application reads (Qt's).
    X11MediaKeyGrab(xcb_connection_t* connection, xcb_window_t root, QObject* parent = nullptr);
    ~X11MediaKeyGrab() override;

    bool isAvailable() const override { return true; }
    MediaKeys grab(MediaKeys keys) override;
    MediaKeys held() const override { return held_; }

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool handleKey(const xcb_key_press_event_t& event, bool press);
    bool take(MediaKey key);
    void letGo(MediaKey key);
    // Reads the keyboard's mapping again and lets go of the keys that moved.
    void remap();

    xcb_connection_t* connection_;
    xcb_window_t root_;
    X11KeyboardMap keyboard_;
    MediaKeys held_;
    // The keycodes grabbed for each key, and those each key sat on when last looked up,
    // in kAllMediaKeys order.
    std::array<std::vector<xcb_keycode_t>, std::size(kAllMediaKeys)> grabbed_;
    std::array<std::vector<xcb_keycode_t>, std::size(kAllMediaKeys)> knownCodes_;
};
