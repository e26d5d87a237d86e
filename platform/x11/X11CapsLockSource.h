#pragma once

#include "platform/CapsLockSource.h"

#include <memory>

class X11Connection;

// Caps Lock read from the XKEYBOARD state of the core keyboard: the Lock bit of the locked
// modifiers. The connection, its own, opens when watching starts and asks the server for state
// reports on changes of the locked modifiers only, so typing wakes nothing. A lost connection
// is logged once and the state stays as last read.
class X11CapsLockSource final : public CapsLockSource {
    Q_OBJECT
public:
    explicit X11CapsLockSource(QByteArray displayName = {}, QObject* parent = nullptr);
    ~X11CapsLockSource() override;

    bool isAvailable() const override { return true; }
    bool watch() override;
    void unwatch() override;
    bool isOn() const override { return on_; }

private:
    void handleEvent(const void* event);

    QByteArray displayName_;
    std::unique_ptr<X11Connection> connection_;
    std::uint8_t xkbFirstEvent_ = 0;
    bool on_ = false;
    bool failureLogged_ = false;
};
