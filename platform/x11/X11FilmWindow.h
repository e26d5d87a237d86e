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
// counter and rate) is read through one notification per call, asked for at one call and read at
// the next from a queue of this window's own, apart from Qt's events: nothing waits on the
// server, and the frames queued complete unheard.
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
    // The most presents queued at once.
    static constexpr int maxQueued = 512;
    // How old the last blank told may be to place frames by, in seconds: a film handed frames
    // every few seconds places them by the blank asked for at the handing before.
    static constexpr double staleAfter = 10;

    // A blank's counter and the moment it came, in microseconds of the server's monotonic clock.
    struct Blank {
        std::uint64_t ust = 0;
        std::uint64_t msc = 0;
    };
    // A question for the last blank: when it went (seconds of this host's steady clock), and the
    // first frame queued before it, whose refusal the answer's coming lets be read at no wait.
    struct Ask {
        std::uint32_t serial = 0;
        double at = 0;
        std::optional<xcb_void_cookie_t> queuedBefore;
    };

    X11FilmWindow(xcb_connection_t* connection, QWindow& topLevel, std::uint8_t depth, xcb_visualid_t visual,
                  xcb_colormap_t colormap);
    bool createWindow();
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void startPresenting();
    // From now on frames are shown one by one.
    void stopPresenting();
    // Asks the server for its last blank, for the next call to read; nothing is waited for.
    void askBlank(std::optional<xcb_void_cookie_t> queuedBefore);
    // Reads the answer to the question asked, when it came; false when the server won't run the film.
    bool readBlank();
    // Learns the blanks' rate from `blank` and one read a quarter of a second or more before it.
    void learnRate(const Blank& blank);
    void copyFrame();
    // Destroys the window of the film before, kept in view while the new one had no frame shown.
    void dropRetired();
    void freeFilm();

    xcb_connection_t* connection_;
    QPointer<QWindow> topLevel_;
    std::uint8_t depth_;
    xcb_visualid_t visual_;
    xcb_colormap_t colormap_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_window_t retired_ = XCB_WINDOW_NONE;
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
    std::optional<Ask> asked_;
    // The last blank read, and when it was asked for.
    std::optional<Blank> told_;
    double toldAt_ = 0;
    std::optional<Blank> rateFrom_;
    double blanksPerSecond_ = 0;
    std::uint64_t queuedUntil_ = 0;
    // The frame of the last present queued.
    int lastQueued_ = -1;
};
