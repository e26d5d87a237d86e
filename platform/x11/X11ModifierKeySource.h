#pragma once

#include "platform/ModifierKeySource.h"

#include <cstdint>
#include <memory>

class X11Connection;
class X11KeyboardMap;

// Key and button presses all over the desktop from XInput 2 raw events on the root window, read
// on a connection of its own, which opens when watching starts. Keycodes become keysyms through
// the keyboard map, read again after the server reports a changed mapping (a new keyboard
// included). A server without XInput 2.2, or a lost connection, is logged once and nothing more
// is reported.
class X11ModifierKeySource final : public ModifierKeySource {
    Q_OBJECT
public:
    explicit X11ModifierKeySource(QByteArray displayName = {}, QObject* parent = nullptr);
    ~X11ModifierKeySource() override;

    bool isAvailable() const override { return true; }
    bool hearsEveryWindow() const override;
    bool watch() override;
    void unwatch() override;

private:
    void handleEvent(const void* event);
    bool fail(const QString& why);

    QByteArray displayName_;
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<X11KeyboardMap> keyboard_;  // on `connection_`
    bool failureLogged_ = false;
};
