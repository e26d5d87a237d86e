#pragma once

#include "platform/HotKeyGrab.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <map>
#include <set>
#include <vector>

struct _XCBKeySymbols;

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
    bool grab(int id, HotKey key) override;
    void ungrab(int id) override;

private:
    struct Held {
        HotKey key;
        std::uint16_t mask = 0;              // the combination's modifier bits
        std::vector<xcb_keycode_t> keycodes;  // grabbed, each under every lock variant
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool take(Held& held);
    void letGo(Held& held);
    void readModifierMapping();
    void remap();
    std::vector<std::uint16_t> lockVariants(std::uint16_t mask) const;

    xcb_connection_t* connection_;
    xcb_window_t root_;
    _XCBKeySymbols* symbols_ = nullptr;
    std::uint16_t altMask_ = XCB_MOD_MASK_1;
    std::uint16_t superMask_ = XCB_MOD_MASK_4;
    std::uint16_t numLockMask_ = XCB_MOD_MASK_2;
    std::map<int, Held> held_;
    std::set<xcb_keycode_t> down_;  // grabbed keys pressed and not yet released: repeats are not presses
};
