#pragma once

#include "foundation/Scheduler.h"
#include "shell/kit/FilmStand.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QWidget;

// The coming minute of a small widget whose picture follows the clock alone (a countdown, a
// track's elapsed time), played as a film. Its pictures up to a minute ahead are made at once,
// one for each moment the picture changes, and stand in for the widget on the island's body:
// where the display server runs a film on its own it is handed them all, and the app wakes
// about once a minute to make the next, where it would wake and repaint at every change.
// Where the server doesn't run films, each change shows the film's next frame, still with no
// repaint. Where no film can stand for the widget, or once it can no longer (something comes
// over it, it moves into a morph), `lost` tells the widget to paint itself again.
class ClockFilm final {
public:
    struct Timeline {
        // Seconds after `at` until the picture next changes; none while it stays as it is.
        std::function<std::optional<double>(const QDateTime& at)> nextChange;
        // Paints the picture at `at`, over the island's body, in the widget's own coordinates.
        std::function<void(QPainter& painter, const QDateTime& at)> paint;
    };

    ClockFilm(QWidget& widget, Scheduler& scheduler, std::function<void()> lost);

    // Plays `timeline` from now on, in place of the film before; false when no film can stand
    // for the widget now (it paints its changes itself).
    bool play(Timeline timeline);
    void stop();
    bool isPlaying() const { return playing_; }
    // Whether the display server runs the film on its own now.
    bool isRunning() const { return playing_ && running_; }

    void setFilmMaker(FilmStand::FilmMaker maker) { stand_.setFilmMaker(std::move(maker)); }

    // How far ahead a film reaches, and the most pictures it holds.
    static constexpr double horizon = 60;
    static constexpr int mostFrames = 64;
    // How long before its end a film is made afresh.
    static constexpr double refillBefore = 5;
    // How finely the moments of change are placed on the screen's blanks.
    static constexpr double placing = 1.0 / 30;

private:
    // Makes the film from now on and hands it over; false when it can't stand.
    bool make();
    // Hands the film the frames ahead (or shows this moment's, where it doesn't run on its
    // own) and waits for the next moment it needs the app.
    void advance();
    // The frame for `seconds` after the film's start.
    int frameAt(double seconds) const;
    double sinceStart() const;
    // When, from the film's start, it is made again.
    double refillAt() const;

    QWidget& widget_;
    Scheduler& scheduler_;
    std::function<void()> lost_;
    FilmStand stand_;
    Timeline timeline_;
    QDateTime start_;
    // When each frame begins, in milliseconds from the start; and when the last one ends (the
    // first change not in the film), none when it holds for good.
    std::vector<qint64> begins_;
    std::optional<qint64> ends_;
    int shown_ = -1;
    bool playing_ = false;
    bool running_ = false;
    TaskHandle next_;
};
