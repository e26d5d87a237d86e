#pragma once

#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

class QWindow;

// A small window of its own inside a top-level window, showing one frame at a time of a short
// film that the display server keeps. The frames are uploaded once; showing one copies pixels
// the server already holds (a few dozen bytes sent), and nothing of the top-level window is
// repainted. The pointer passes through it to the window beneath.
class FilmWindow {
public:
    virtual ~FilmWindow() = default;

    // Uploads `frames`, all of one size in device pixels and opaque, in place of the film before,
    // which stays in view until a frame of these shows (or `hide`). False when the display server
    // can't hold or show them.
    virtual bool load(const std::vector<QImage>& frames) = 0;
    // Moves the window to `rect`: device pixels, in the top-level window's coordinates.
    virtual void place(const QRect& rect) = 0;
    // Shows frame `index` of the film, bringing the window into view when it is out.
    virtual void showFrame(int index) = 0;
    // Hands the display server the frames of the next `ahead` seconds, to show on its own with
    // nothing more from the caller: at `s` seconds from now, frame `frameAt(s)`, frames at least
    // `interval` apart. Brings the window into view showing `frameAt(0)`. A call carries on from
    // the frames handed before, so calling again within `ahead` keeps the film running without a
    // gap; `hide` takes it out of view at once. False when the server can't run the film now: the
    // caller then shows frames one by one.
    virtual bool play(const std::function<int(double)>& frameAt, double interval, double ahead) = 0;
    // Takes the window out of view.
    virtual void hide() = 0;

    // A child window on Qt's own X connection when `topLevel` is a window on an X display; an
    // unavailable one elsewhere.
    static std::unique_ptr<FilmWindow> create(QWindow& topLevel);
};

// No window of its own: no film loads, and the caller paints every frame itself.
class UnavailableFilmWindow final : public FilmWindow {
public:
    bool load(const std::vector<QImage>&) override { return false; }
    void place(const QRect&) override {}
    void showFrame(int) override {}
    bool play(const std::function<int(double)>&, double, double) override { return false; }
    void hide() override {}
};
