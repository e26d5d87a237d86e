#pragma once

#include "platform/FilmWindow.h"

// A film window that keeps what it was told: the frames loaded, where it lies, which frame it
// shows and whether it is in view.
class FakeFilmWindow final : public FilmWindow {
public:
    bool load(const std::vector<QImage>& loaded) override
    {
        ++loads;
        frames = loaded;
        visible = false;
        return accepts;
    }
    void place(const QRect& to) override { rect = to; }
    void showFrame(int index) override
    {
        frame = index;
        visible = true;
        ++framesShown;
    }
    void hide() override { visible = false; }

    bool accepts = true;
    int loads = 0;
    std::vector<QImage> frames;
    QRect rect;
    int frame = -1;
    int framesShown = 0;
    bool visible = false;
};
