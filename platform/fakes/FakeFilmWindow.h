#pragma once

#include "platform/FilmWindow.h"

// A film window that keeps what it was told: the frames loaded, where it lies, which frame it
// shows, the frames it was last handed to run on its own, and whether it is in view. It runs a
// film on its own only when `runs` says so.
class FakeFilmWindow final : public FilmWindow {
public:
    bool load(const std::vector<QImage>& loaded) override
    {
        ++loads;
        frames = loaded;
        return accepts;
    }
    void place(const QRect& to) override { rect = to; }
    void showFrame(int index) override
    {
        frame = index;
        visible = true;
        ++framesShown;
    }
    bool play(const std::function<int(double)>& frameAt, double interval, double ahead) override
    {
        ++plays;
        if (!runs) return false;
        playedFrameAt = frameAt;
        playedInterval = interval;
        playedAhead = ahead;
        frame = frameAt(0);
        visible = true;
        return true;
    }
    void hide() override { visible = false; }

    bool accepts = true;
    int loads = 0;
    std::vector<QImage> frames;
    QRect rect;
    int frame = -1;
    int framesShown = 0;
    bool visible = false;

    bool runs = false;
    int plays = 0;
    std::function<int(double)> playedFrameAt;
    double playedInterval = 0;
    double playedAhead = 0;
};
