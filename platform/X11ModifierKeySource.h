#pragma once

#include "platform/ModifierKeySource.h"

#include <cstdint>
#include <memory>

class X11Connection;
struct xkb_context;
struct xkb_keymap;

// Key and button presses all over the desktop from XInput 2 raw events on the root window, read
// on a connection of its own, which opens when watching starts. Keycodes become keysyms through
// the core keyboard's keymap, read again when the server reports a new keyboard or a changed
// mapping. A server without XInput 2.2 or XKEYBOARD, or a lost connection, is logged once and
// nothing more is reported.
class X11ModifierKeySource final : public ModifierKeySource {
    Q_OBJECT
public:
    explicit X11ModifierKeySource(QByteArray displayName = {}, QObject* parent = nullptr);
    ~X11ModifierKeySource() override;

    bool isAvailable() const override { return true; }
    bool watch() override;
    void unwatch() override;

private:
    struct KeymapDeleter {
        void operator()(xkb_keymap* keymap) const;
    };
    struct ContextDeleter {
        void operator()(xkb_context* context) const;
    };

    void handleEvent(const void* event);
    bool loadKeymap();
    std::uint32_t keysym(std::uint32_t keycode) const;
    bool fail(const QString& why);

    QByteArray displayName_;
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<xkb_context, ContextDeleter> context_;
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap_;
    std::uint8_t xkbFirstEvent_ = 0;
    bool failureLogged_ = false;
};
