#pragma once

#include "platform/HotKeyGrab.h"
#include "platform/x11/X11KeyboardMap.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <map>
#include <set>
#include <vector>

// Hot keys taken with passive key grabs on the root window of the application's own X
// connection, read through a native event filter. Each combination is grabbed with exactly its
// modifiers, and again with Caps Lock, Num Lock and both added, so that the locks do not matter
// while an extra modifier (Shift on top of the combination) leaves the key to the desktop. The
// modifier bits come from the server's modifier map; a new keyboard mapping grabs again.
class X11HotKeyGrab final : public HotKeyGrab, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Grabs on `root` of `connection`, which must be the one the application reads (Qt's).
    X11HotKeyGrab(xcb_connection_t* connection, xcb_window_t root, QObject* parent = nullptr);
    ~X11HotKeyGrab() override;

    bool isAvailable() const override { return true; }
    bool hearsEveryWindow() const override;
    bool grab(int id, HotKey key) override;
    void ungrab(int id) override;

private:
    struct Held {
        HotKey key;
        std::uint16_t mask = 0;                    // the combination's modifier bits
        std::uint16_t numLock = 0;                 // the Num Lock bit when it was taken
        std::vector<xcb_keycode_t> keycodes = {};  // grabbed, each under every lock variant
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool take(Held& held);
    void letGo(Held& held);
    // The combination's modifier bits in the current modifier map.
    std::uint16_t maskOf(const HotKey& key);
    // After a new keyboard mapping: a hot key whose keycodes or bits moved is taken again.
    void remap();
    static std::vector<std::uint16_t> lockVariants(std::uint16_t mask, std::uint16_t numLock);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    X11KeyboardMap keyboard_;
    std::map<int, Held> held_;
    std::set<xcb_keycode_t> down_;  // grabbed keys pressed and not yet released: repeats are not presses
};
