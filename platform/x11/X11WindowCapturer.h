#pragma once

#include "platform/WindowCapturer.h"

#include <QByteArray>
#include <QString>
#include <QThreadPool>

#include <xcb/xcb.h>

// Pictures of other programs' windows on an X display: the window manager's client list with
// each window's process, place and whether it shows; a window's own contents (GetImage on the
// window, which under a compositor reads its off-screen picture, obscured parts included),
// scaled to the size asked for. The questions go out on a thread of their own, one at a time,
// over a connection of their own; answers come on the main thread.
class X11WindowCapturer final : public WindowCapturer {
    Q_OBJECT
public:
    // The most windows one listing takes in, and the largest window taken (in pixels).
    static constexpr int kMaxWindows = 512;
    static constexpr qint64 kMaxPixels = 4096LL * 4096LL;
    // The largest picture handed out, on either side.
    static constexpr int kMaxSide = 2048;

    // Connects to `displayName` ($DISPLAY when empty) when it is first asked: most sessions
    // never picture a window. Check isAvailable() before use.
    explicit X11WindowCapturer(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11WindowCapturer() override;

    bool isAvailable() const { return opened() != nullptr; }
    QString error() const
    {
        opened();
        return error_;
    }

    // Any program of an X session may read the screen.
    bool isAllowed() const override { return isAvailable(); }
    void windows(QObject* context, Windows done) override;
    void capture(std::uint32_t window, QSize size, QObject* context, Picture done) override;

    // A window's pixels as GetImage gives them in ZPixmap format, 32 bits a pixel in the
    // server's least-significant-byte-first order, rows padded to 32 bits: red, green and blue
    // in the masks given, and with `depth` 32 an alpha byte. None for any other format, or
    // when `bytes` holds fewer than the rows need.
    struct PixelFormat {
        std::uint8_t depth = 0;
        std::uint8_t bitsPerPixel = 0;
        bool leastSignificantFirst = true;
        std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    };
    static std::optional<QImage> imageFrom(const PixelFormat& format, int width, int height, const std::uint8_t* bytes,
                                           qsizetype length);

private:
    // The connection, made with the first question, which is const to those who ask; the
    // object itself never is. None when it cannot be made.
    xcb_connection_t* opened() const;
    void open();
    std::optional<QList<CapturableWindow>> readWindows();
    std::optional<QImage> readPicture(xcb_window_t window, QSize size);
    std::optional<PixelFormat> formatOf(std::uint8_t depth, xcb_visualid_t visual) const;
    xcb_atom_t atom(const char* name);

    QByteArray displayName_;
    bool tried_ = false;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    QString error_;
    QThreadPool pool_;
};
