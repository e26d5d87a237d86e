#pragma once

#include <QObject>
#include <QPointF>
#include <QRect>

#include <memory>

// Presses on the bare desktop, where the desktop tells programs nothing of them: under Wayland
// (GNOME Shell, KWin) the wallpaper is no window of XWayland's, and a click on it moves no
// keyboard focus. While spread, a transparent window lies over the screens in the window
// manager's desktop layer, beneath every other window, and hears the presses that would reach
// the wallpaper; presses on windows go to them as before. It never takes the keyboard and is
// listed in no task list or pager.
class DesktopPressWindow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DesktopPressWindow() override = default;

    // Spreads the window over `area` (global, logical pixels), beneath every other window; a
    // later call with another area moves it there.
    virtual void spread(const QRect& area) = 0;
    // Takes the window away: presses on the desktop are the desktop's again.
    virtual void withdraw() = 0;

    // The X11 window on an X display (XWayland's, in a Wayland session), through a connection of
    // its own made at the first spread; elsewhere one that hears nothing.
    static std::unique_ptr<DesktopPressWindow> create();

signals:
    // A mouse button (not the wheel) went down on the desktop with the pointer at `position`
    // (global, logical pixels); `time` is the window system's time of the press in milliseconds.
    void pressed(QPointF position, quint32 time);
};

// Hears nothing: no X display.
class UnavailableDesktopPressWindow final : public DesktopPressWindow {
public:
    using DesktopPressWindow::DesktopPressWindow;
    void spread(const QRect&) override {}
    void withdraw() override {}
};
