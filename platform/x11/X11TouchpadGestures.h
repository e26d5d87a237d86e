#pragma once

#include "platform/TouchpadGestures.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>

class X11Connection;

// One swipe report of XInput 2.4, as far as the frames need it.
struct GestureSwipeReport {
    enum class Phase { begin, update, end };
    Phase phase = Phase::begin;
    std::uint32_t fingers = 0;
    double dy = 0;  // unaccelerated, growing downwards
    std::uint32_t timeMs = 0;

    friend bool operator==(const GestureSwipeReport&, const GestureSwipeReport&) = default;
};

// The swipe report `event` carries when it is an XInput event of the extension `xinputOpcode`;
// nothing for any other event, pinches included.
std::optional<GestureSwipeReport> readGestureSwipe(const xcb_generic_event_t& event, std::uint8_t xinputOpcode);

// Multi-finger swipes as the X server reports them (XInput 2.4, fed by the desktop's touchpad
// driver), made into frames. A swipe goes to the deepest window whose client selected swipes,
// so two readers share the work: a connection of our own selects them on the root window,
// seeing the swipes over windows that take none, and a native event filter on Qt's connection
// sees those over our own windows, where Qt selects them. Frames come on the GUI thread.
class X11TouchpadGestures final : public TouchpadGestures, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // `qtConnection` is the one the application reads (Qt's), or null to read only the root's.
    X11TouchpadGestures(QByteArray displayName, xcb_connection_t* qtConnection, QObject* parent = nullptr);
    ~X11TouchpadGestures() override;

    bool isAvailable() const override { return true; }
    bool watch() override;
    void unwatch() override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void handle(const xcb_generic_event_t& event, std::uint8_t xinputOpcode);
    bool fail(const QString& why);

    QByteArray displayName_;
    xcb_connection_t* qtConnection_;
    std::uint8_t qtXinputOpcode_ = 0;  // 0: Qt's connection is not read
    std::unique_ptr<X11Connection> connection_;
    GestureSwipeContacts contacts_;
    bool failureLogged_ = false;
};
