#pragma once

#include "foundation/Scheduler.h"
#include "shell/kit/FilmStand.h"

#include <QDateTime>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// Five small equaliser bars. While active they dance, redrawn about 30 times a second and
// only while the widget is on screen (on the island's body, as their own ground: a frame
// repaints their pixels only); at rest they are short, dim and still, and no timer runs. The
// heights come from the wall clock alone, so every instance moves in step.
//
// The dance repeats every pi / 3.4 seconds. Where the window system offers a film window and
// nothing lies over the bars (no morph, no outline cutting them, nothing on top), one period is
// uploaded once as a film and a frame only shows the film's frame for the moment: no repaint.
// Where the display server runs the film on its own, it is handed the frames of the next moments
// once a second and no frame ticks at all. Elsewhere, and for pictures taken of the widget, each
// frame is painted.
class EqualiserBars final : public QWidget {
    Q_OBJECT
public:
    EqualiserBars(Scheduler& scheduler, bool active, QWidget* parent = nullptr);

    bool active() const { return active_; }
    void setActive(bool active);
    // Whether frames are being ticked now (or the film handed its frames, while it runs on its own).
    bool isAnimating() const { return frames_.isActive(); }

    static constexpr int barCount = 5;
    static constexpr double barWidth = 1.5;
    static constexpr double barSpacing = 2.5;
    static constexpr double frameHeight = 14;
    static constexpr double restingHeight = 3.5;
    static constexpr double frameInterval = 1.0 / 30;
    // How long the dance takes to come back to the same picture, and the frames a film of it holds.
    static constexpr double period = 3.14159265358979323846 / 3.4;
    static constexpr int filmFrames = 56;
    // While the film runs on its own: how often it is handed more frames, and how far ahead they
    // reach (past the next handing, so that a late timer leaves no gap). Each handing wakes the
    // app, and the answer to its question for the screen's last blank wakes it again: a few
    // seconds of frames at once keep a playing track's wake-ups to one or two every few seconds.
    static constexpr double filmRefill = 4;
    static constexpr double filmAhead = 5;

    // Seconds since 1 January 2001, the moment the dance is timed from.
    static double danceTime(const QDateTime& wall);
    // Bar `index`'s height at dance time `t`, between 3.5 and 12.
    static double barHeight(int index, double t);
    static std::array<double, barCount> barHeights(bool active, double t);
    static QColor barColor(bool active);

    static void paint(QPainter& painter, const QRectF& frame, bool active, double t);
    // What one frame of the dancing bars draws: each bar a copy of one drawn once at its height,
    // rounded to a sixteenth of a device pixel, so that a frame blends five small images rather
    // than filling five smoothed outlines. The pixels match `paint`'s within that rounding.
    static void paintDancing(QPainter& painter, const QRectF& frame, double t, qreal devicePixelRatio);

    // The film's frame for dance time `t`: the nearest of `filmFrames` moments across a period.
    static int filmFrame(double t);
    // The dance time whose picture film frame `index` holds.
    static double filmFrameTime(int index);

    // Where the film window comes from (the window system's, by default).
    void setFilmMaker(FilmStand::FilmMaker maker) { stand_.setFilmMaker(std::move(maker)); }
    // Whether the bars show as a film now, rather than painted.
    bool isShowingFilm() const { return stand_.isStanding(); }
    // Whether the display server runs the film on its own now.
    bool isFilmRunning() const { return stand_.isStanding() && filmRuns_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTicking();
    void frame();
    // Shows this moment's film frame, or hands the film the frames ahead, when the film can stand
    // for the widget; false when not.
    bool showFilm();
    // Hands the film the frames from now on; false when it doesn't run on its own.
    bool runFilm();
    void hideFilm();

    Scheduler& scheduler_;
    bool active_;
    TaskHandle frames_;
    // While the film shows, what happens around the bars (a move, a repaint of what holds them:
    // a morph starting, something coming over them) is seen at once, before Qt's pixels reach
    // the screen, so that the film never shows where the bars are not.
    FilmStand stand_;
    bool filmRuns_ = false;
    int filmFrame_ = -1;
    double tickInterval_ = 0;
};
