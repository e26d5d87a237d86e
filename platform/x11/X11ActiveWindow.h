#pragma once

#include "platform/ActiveWindow.h"
#include "platform/WindowProperties.h"
#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QList>
#include <QRect>

// The window in front on an X11 display, through a connection of its own (so the events it
// selects on the root window never replace Qt's): PropertyNotify of _NET_ACTIVE_WINDOW,
// _NET_CLIENT_LIST_STACKING and _NET_CURRENT_DESKTOP on the root, and the property and
// structure changes of the active window. Everything one batch of events changed is reported
// once, at the batch's end. It needs no Qt X11 platform. It connects when it is first asked
// anything, and follows the window in front from then on.
class X11ActiveWindow final : public ActiveWindow {
    Q_OBJECT
public:
    // Will connect to `displayName` ($DISPLAY when empty). Check isAvailable() before use.
    explicit X11ActiveWindow(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11ActiveWindow() override;

    bool isAvailable() const override { return opened().isOpen(); }
    QString error() const { return opened().error(); }
    std::optional<WindowIdentity> identity() const override
    {
        opened();
        return identity_;
    }
    std::optional<QString> title() const override
    {
        opened();
        return title_;
    }
    std::optional<std::uint32_t> windowID() const override
    {
        opened();
        return active_ == XCB_WINDOW_NONE ? std::nullopt : std::optional<std::uint32_t>(active_);
    }
    bool frontWindowCoversAScreen() override;
    bool frontWindowIsFullScreen() override;

private:
    // The connection, opened and following the window in front since the first question. The
    // questions are const to those who ask; the object itself never is.
    const X11Connection& opened() const;
    void open();
    void handle(const xcb_generic_event_t& event);
    void handleBatchEnd();
    void handleLost();
    // Reads _NET_ACTIVE_WINDOW and follows the window it names.
    void readActiveWindow();
    void follow(xcb_window_t window);
    void readIdentity();
    void readTitle();
    std::optional<WindowProperties::Value> read(xcb_window_t window, const char* property);

    // Whether a window of the front app covers a screen, asking the server.
    bool frontAppCoversAScreen();
    // The windows whose cover counts: the viewable normal windows of the front app's process
    // in the stacking list, or the active window alone when either is unknown.
    QList<xcb_window_t> frontAppWindows(qint32 processID);
    std::optional<QRect> outerRect(xcb_window_t window);
    bool isNormalViewable(xcb_window_t window);
    // Every screen in X pixels: Qt's when Qt runs on this display, else the root window's.
    QList<QRect> screens();

    X11Connection connection_;
    bool onQtDisplay_ = false;  // the display Qt's own windows are on
    xcb_window_t active_ = XCB_WINDOW_NONE;
    std::optional<WindowIdentity> identity_;
    std::optional<QString> title_;
    // What the events of the current batch changed, reported at its end.
    ActiveWindowChanges changes_;
};
