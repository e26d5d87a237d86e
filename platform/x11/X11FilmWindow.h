#pragma once

#include "platform/FilmWindow.h"

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

// A child window of a top-level window of Qt's X connection, of the top-level's depth and
// visual, that takes no pointer input. Each frame of the film is a server-side pixmap; a frame
// shown is one copy from it, with no exposure events asked for. An expose of the window (read
// through Qt's native event filter) copies the frame shown again.
//
// Where the server presents pixmaps (the Present extension), a film plays on its own: each frame
// is queued for its vertical blank, and the server copies it in then. The blanks' clock (their
// counter and rate) is read through notifications on a queue of this window's own, apart from
// Qt's events, and only while a call waits for them: running, the film sends the app nothing.
class X11FilmWindow final : public FilmWindow, private QAbstractNativeEventFilter {
public:
    // Answers nothing when `topLevel`'s pixels are not 32 bits of 8-bit red, green and blue in
    // the host's byte order, the only layout the frames are uploaded in.
    static std::unique_ptr<X11FilmWindow> create(xcb_connection_t* connection, QWindow& topLevel);
    ~X11FilmWindow() override;

    bool load(const std::vector<QImage>& frames) override;
    void place(const QRect& rect) override;
    void showFrame(int index) override;
    bool play(const std::function<int(double)>& frameAt, double interval, double ahead) override;
    void hide() override;

    xcb_window_t window() const { return window_; }

private:
    // The most frames queued at once.
    static constexpr int maxQueued = 512;

    // A blank's counter and the moment it came, in microseconds of the server's monotonic clock.
    struct Blank {
        std::uint64_t ust = 0;
        std::uint64_t msc = 0;
    };

    X11FilmWindow(xcb_connection_t* connection, QWindow& topLevel, std::uint8_t depth, xcb_visualid_t visual,
                  xcb_colormap_t colormap);
    bool createWindow();
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void startPresenting();
    // The last blank, asked of the server and waited for (one round trip); none when it can't tell.
    std::optional<Blank> lastBlank();
    // Learns the blanks' rate from `blank` and one read a quarter of a second or more before it.
    void learnRate(const Blank& blank);
    void copyFrame();
    void freeFilm();

    xcb_connection_t* connection_;
    QPointer<QWindow> topLevel_;
    std::uint8_t depth_;
    xcb_visualid_t visual_;
    xcb_colormap_t colormap_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_gcontext_t gc_ = XCB_NONE;
    std::vector<xcb_pixmap_t> frames_;
    QSize frameSize_;
    QRect rect_;
    int frame_ = -1;
    bool mapped_ = false;

    // Presenting: the notifications' queue, the blanks' clock, and the last blank a frame is
    // queued for (0 while none is).
    xcb_special_event_t* blanks_ = nullptr;
    std::uint32_t blanksEvent_ = 0;
    std::uint32_t blanksStamp_ = 0;
    std::uint32_t serial_ = 0;
    std::optional<Blank> rateFrom_;
    double blanksPerSecond_ = 0;
    std::uint64_t queuedUntil_ = 0;
};
