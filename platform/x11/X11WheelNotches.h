#pragma once

#include "platform/WheelNotches.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

// A press of a wheel's button (4: rolled away from the user, 5: towards) as an X event reports
// it: an XInput 2 press of the extension `xinputOpcode`, which Qt selects on its windows, or a
// core press where Qt reads no XInput. Only the vertical wheel's buttons count, and of an
// XInput press only the master pointer's copy: a client that selects presses on a device of its
// own as well gets the press twice.
struct WheelButtonPress {
    xcb_window_t window = XCB_WINDOW_NONE;
    double x = 0;  // in the window, in device pixels
    double y = 0;
    int steps = 0;  // +1 for button 4, -1 for button 5
    std::uint32_t timeMs = 0;
    std::uint16_t device = 0;  // the source device (XInput), or 0 (core)
    Qt::KeyboardModifiers modifiers;

    friend bool operator==(const WheelButtonPress&, const WheelButtonPress&) = default;
};
std::optional<WheelButtonPress> readWheelButtonPress(const xcb_generic_event_t& event, std::uint8_t xinputOpcode);

// The wheel's button presses that reach Qt's X connection, read by a native event filter before
// Qt sees them (Qt keeps reading them as it does).
class X11WheelNotches final : public WheelNotches, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // `xwayland`: the X server is XWayland, in a Wayland session.
    X11WheelNotches(xcb_connection_t* qtConnection, bool xwayland, QObject* parent = nullptr);
    ~X11WheelNotches() override;

    bool isAvailable() const override { return true; }
    // Every wheel but an X11 touchpad's: a touchpad's scrolling comes as Qt's wheel events, which
    // carry its phases, and its emulated notches would count each few points of travel as a turn
    // of a wheel. XWayland's devices carry the compositor's wheels and touchpads alike, whatever
    // type Qt gives them (it takes XWayland's pointer for a touchpad), so there every notch counts.
    bool reportsWheelOf(const QInputDevice* device) const override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    std::uint8_t xinputOpcode_ = 0;  // 0: Qt's connection has no XInput
    bool xwayland_;
};
