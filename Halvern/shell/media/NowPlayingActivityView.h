#pragma once

#include "foundation/Scheduler.h"
#include "media/MediaState.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class ArtworkView;
class ClockFilm;
class IslandLabel;
class MediaControlButton;
class MediaRemoteService;
class QPainter;

// The expanded card of what is playing: the cover with title and artist, a progress line with
// the elapsed and remaining time, and previous, play/pause and next buttons. It keeps nothing
// of its own: it shows the service's state and sends the buttons' commands through it. While
// it is on screen and the track plays, the progress line moves on by itself: at each moment one
// of its times reads another second or the capsule's fill reaches another pixel, and only the
// part that changed is drawn again. The line is a widget of its own for that: on the island's
// body it paints the body as its ground, so a change repaints those few pixels alone and none
// of the translucent layers beneath the card.
class NowPlayingActivityView final : public QWidget {
    Q_OBJECT
public:
    NowPlayingActivityView(MediaRemoteService& media, Scheduler& scheduler, QWidget* parent = nullptr);
    ~NowPlayingActivityView() override;

    // What the progress line shows at a moment.
    struct Progress {
        QString elapsed;    // "1:01"
        QString remaining;  // "-2:59"
        double fraction;    // of the capsule that is filled, 0…1

        friend bool operator==(const Progress&, const Progress&) = default;
    };
    static Progress progress(const MediaState& state, const QDateTime& now);
    // The whole device pixels of a capsule `pixels` wide that `fraction` fills: the fill ends on
    // a pixel's edge, so that it changes on screen only when it reaches the next.
    static int filledPixels(double fraction, double pixels);
    // Seconds from `now` until the progress line of a capsule `pixels` wide next moves on. It
    // moves as the elapsed time reads another second, the remaining time and the fill with it,
    // so that it repaints once a second; a fill that gains more than two pixels a second moves
    // at the half seconds too. None while nothing moves.
    static std::optional<double> untilNextChange(const MediaState& state, const QDateTime& now, double pixels);
    // The filled part of the capsule: elapsed over duration clamped to 0…1, and 0 without a duration.
    static double progressFraction(double elapsed, double duration);
    // Seconds as "m:ss", rounded to the nearest second (halves away from zero), minutes without
    // limit; a negative time reads 0:00, as does one that is no number or infinite. Times too
    // large for whole seconds to hold read as the largest that can be held.
    static QString formatTime(double seconds);
    // The tooltip and accessible name of a transport button showing `symbol`.
    static QString controlLabel(const QString& symbol);

    // Whether the progress line is moving on by itself (painted, or played as a film).
    bool isTicking() const;
    // The progress line's film: where one can stand for the line, the line's coming minute plays
    // as a film rather than being painted at each change.
    ClockFilm& progressFilm() const { return *film_; }
    // Where the progress line is drawn, within the view.
    QRectF progressRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class ProgressLine;
    struct Layout;
    Layout layout() const;
    void follow(const MediaState& state);
    void place();
    // What the progress line shows, and where its parts are.
    struct ProgressFrame {
        Progress progress;
        int filled = 0;  // device pixels
        QRectF elapsed;
        QRectF remaining;
        QRectF capsule;
    };
    ProgressFrame progressFrame(const QDateTime& now) const;
    // Takes the line as it is now, and waits for its next move from there.
    void restartProgress();
    void updateTicking();
    // Repaints what of the progress line has changed since it was last drawn, and waits for its
    // next change.
    void moveProgressOn();
    // Plays the line's coming minute as a film; false when no film can stand for it.
    bool playProgressFilm();
    // The line painted again from now on, once its film is gone.
    void catchUpProgress();
    void paintProgress(QPainter& painter, const ProgressFrame& frame) const;

    MediaRemoteService& media_;
    Scheduler& scheduler_;
    MediaState shown_;
    // What the line shows: the frame of its last move. Every paint draws it, so that a repaint
    // for any other reason shows what the next move takes on from.
    ProgressFrame shownProgress_;
    TaskHandle ticks_;
    QImage coverShadow_;
    ArtworkView* artwork_;
    IslandLabel* title_;
    IslandLabel* artist_;
    MediaControlButton* previous_;
    MediaControlButton* playPause_;
    MediaControlButton* next_;
    ProgressLine* line_;
    std::unique_ptr<ClockFilm> film_;
    TaskHandle filmLost_;
};
