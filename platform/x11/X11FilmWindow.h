#pragma once

#include "platform/FilmWindow.h"

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>

// A child window of a top-level window of Qt's X connection, of the top-level's depth and
// visual, that takes no pointer input. The film is one server-side pixmap, the frames stacked
// top to bottom; a frame is one copy from it, with no exposure events asked for. An expose of
// the window (read through Qt's native event filter) copies the frame shown again.
class X11FilmWindow final : public FilmWindow, private QAbstractNativeEventFilter {
public:
    // Answers nothing when `topLevel`'s pixels are not 32 bits of 8-bit red, green and blue in
    // the host's byte order, the only layout the frames are uploaded in.
    static std::unique_ptr<X11FilmWindow> create(xcb_connection_t* connection, QWindow& topLevel);
    ~X11FilmWindow() override;

    bool load(const std::vector<QImage>& frames) override;
    void place(const QRect& rect) override;
    void showFrame(int index) override;
    void hide() override;

    xcb_window_t window() const { return window_; }

private:
    X11FilmWindow(xcb_connection_t* connection, QWindow& topLevel, std::uint8_t depth, xcb_visualid_t visual,
                  xcb_colormap_t colormap);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void copyFrame();
    void freeFilm();

    xcb_connection_t* connection_;
    QPointer<QWindow> topLevel_;
    std::uint8_t depth_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_gcontext_t gc_ = XCB_NONE;
    xcb_pixmap_t film_ = XCB_PIXMAP_NONE;
    QSize frameSize_;
    int frameCount_ = 0;
    QRect rect_;
    int frame_ = -1;
    bool mapped_ = false;
};
