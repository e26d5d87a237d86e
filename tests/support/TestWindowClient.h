#pragma once

#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

// Another program's windows on an X display, as the test chooses them: WM_CLASS, _NET_WM_PID,
// _NET_WM_NAME and geometry. It also plays the window manager's part where no window manager
// runs: it names the active window and the stacking list on the root window, and switches
// desktops. Each call returns once the server has handled it.
class TestWindowClient final {
public:
    struct Window {
        QByteArray wmClass{};  // the class; the instance is its lower-cased form
        std::optional<qint32> pid{};
        std::optional<QString> title{};
        QRect geometry{100, 100, 400, 300};
    };

    explicit TestWindowClient(const QByteArray& displayName);
    ~TestWindowClient();
    TestWindowClient(const TestWindowClient&) = delete;
    TestWindowClient& operator=(const TestWindowClient&) = delete;

    bool isOpen() const;
    QSize screenSize() const;

    // Creates and maps a window.
    xcb_window_t create(const Window& window);
    // Writes any bytes as a property, for the decoding of odd values.
    void setProperty(xcb_window_t window, const char* property, xcb_atom_t type, std::uint8_t format,
                     const QByteArray& bytes);
    void setTitle(xcb_window_t window, const QString& title);
    void setGeometry(xcb_window_t window, const QRect& geometry);
    void setFrameExtents(xcb_window_t window, int left, int right, int top, int bottom);
    void destroy(xcb_window_t window);

    // _NET_ACTIVE_WINDOW on the root, typed WINDOW as window managers write it or CARDINAL as
    // xprop does.
    void activate(xcb_window_t window, bool asCardinal = false);
    void setStacking(const QList<xcb_window_t>& windows);
    // _NET_CLIENT_LIST on the root, the window manager's list of managed windows.
    void setClientList(const QList<xcb_window_t>& windows);
    void setCurrentDesktop(std::uint32_t desktop);

    // Asks a running window manager, as pagers and programs do, to activate `window` or to
    // switch its full-screen state.
    void requestActivation(xcb_window_t window);
    void requestFullscreen(xcb_window_t window, bool fullscreen);
    // The window _NET_ACTIVE_WINDOW names.
    xcb_window_t activeWindow();
    // The windows _NET_CLIENT_LIST_STACKING names, bottom to top.
    QList<xcb_window_t> stacking();
    // Whether `window` is mapped and all its ancestors are.
    bool isViewable(xcb_window_t window);
    // Whether `window` has the property `name` set.
    bool hasProperty(xcb_window_t window, const char* name);

    xcb_atom_t atom(const char* name) { return connection_.atom(name); }
    xcb_window_t root() const { return connection_.root(); }

private:
    void sendToRoot(xcb_window_t window, const char* type, std::uint32_t d0, std::uint32_t d1 = 0,
                    std::uint32_t d2 = 0);

    X11Connection connection_;
    QSize screenSize_;
};
