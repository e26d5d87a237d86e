#pragma once

#include <QByteArray>
#include <QPoint>

#include <xcb/xcb.h>

// The test's hand on the pointer of an X display: moves and button presses made with XTest,
// as real devices make them, so that every client sees them (raw events included); or the
// pointer put somewhere as programs put it (accessibility tools, remote desktops, scripts). Each
// call returns once the server has handled it.
class XTestPointer final {
public:
    explicit XTestPointer(const QByteArray& displayName);
    ~XTestPointer();
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    bool isOpen() const;

    void moveTo(QPoint position);
    // Warps the pointer (XWarpPointer): the windows it leaves and reaches hear of it, and a drag's
    // source sees it move, but no device moved, so there is no raw motion.
    void warpTo(QPoint position);
    // Buttons as X numbers them: 1 left, 2 middle, 3 right, 4 and 5 the wheel.
    void press(int button);
    void release(int button);
    void click(int button);

private:
    void fake(std::uint8_t type, std::uint8_t detail, QPoint position = {});
    void sync();

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};
