#pragma once

#include "platform/TextTyping.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11KeyboardMap.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <vector>

// Text typed with XTest on a connection of its own: each character through the key and level
// (plain or Shift) that gives it in the current keyboard mapping. A character the mapping lacks
// gets a spare keycode (one without symbols) mapped to it; spares stay mapped while this object
// lives, so that a program reading its key events late still finds them, and are reused, the
// least recently used first, when all are taken. Destroying the object clears them again.
class X11TextTyping final : public TextTyping {
public:
    // Connects to `displayName`, or $DISPLAY when it is empty.
    explicit X11TextTyping(const QByteArray& displayName = {});
    ~X11TextTyping() override;

    bool isAvailable() const override { return connection_.isOpen() && hasXTest_; }
    QString error() const;
    bool type(const QString& text) override;

    // The keysym of a character: Latin-1 as itself, the rest as Unicode keysyms.
    static xcb_keysym_t keysymOf(char32_t character);

private:
    struct Key {
        xcb_keycode_t code = 0;
        bool shift = false;
    };
    std::optional<Key> keyFor(xcb_keysym_t keysym);
    std::optional<xcb_keycode_t> spareFor(xcb_keysym_t keysym);
    void findSpares();
    void setMapping(xcb_keycode_t code, xcb_keysym_t keysym);

    X11Connection connection_;
    std::unique_ptr<X11KeyboardMap> keyboard_;
    bool hasXTest_ = false;
    bool sparesFound_ = false;
    std::vector<xcb_keycode_t> spares_;             // keycodes without symbols, free for us
    std::map<xcb_keycode_t, xcb_keysym_t> mapped_;  // spares in use → their keysym
    std::vector<xcb_keycode_t> recent_;             // spares in use, least recently used first
};
