#pragma once

#include "foundation/SpringAnimator.h"
#include "shell/kit/FrameTicker.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <optional>

class MorphEffect;
class QPainterPath;
class QWidget;
class Scheduler;

// Makes new island content grow into place: the content starts at `scale` of its size around
// `anchor` (a point of its rectangle in unit coordinates: (0.5, 0) is the top centre),
// blurred by 8 and transparent, and springs with `animation` to full size, sharp and opaque.
// Once formed it stays formed, and the content paints directly again. The morph lives as
// long as the content (it is the content's child); new content gets a new morph.
class MorphIn final : public QObject {
    Q_OBJECT
public:
    // How the content looks at `progress`, 0 at the start and 1 when formed (a spring may
    // overshoot 1 on its way).
    struct Look {
        double scale = 1;
        double blur = 0;
        double opacity = 1;
    };
    static Look lookAt(double progress, double startScale);
    // Whether content `extent` pixels across shows no change from `shown` to `next`: its edges
    // move by less than a sixteenth of a pixel, its opacity by less than one level in 512 and
    // its blur by less than a sixteenth of a pixel. A spring's long tail brings such steps,
    // which would draw the content again for nothing.
    static bool looksAlike(const Look& shown, const Look& next, double extent);

    // What the morph moves: the content drawn afresh each frame, or its picture taken at the
    // first frame (the content's own changes show once it is formed; nothing in it paints
    // while it grows).
    enum class Picture { live, kept };

    MorphIn(QWidget& content, double scale, QPointF anchor, Spring animation, Scheduler& scheduler,
            Picture picture = Picture::live);
    bool isFormed() const { return formed_; }
    // Keeps a kept picture at its formed look for as long as `hold` says, checked each frame:
    // what goes on moving around the content (the island still growing) moves the picture.
    void holdWhile(std::function<bool()> hold) { holdWhile_ = std::move(hold); }

private:
    bool step(double seconds);
    void show(Look look);
    MorphEffect* ourEffect() const;

    QPointer<QWidget> content_;
    double startScale_;
    SpringAnimator progress_;
    FrameTicker ticker_;
    std::function<bool()> holdWhile_;
    std::optional<Look> shown_;
    bool formed_ = false;
};

// Makes leaving island content shrink to `scale` of its size around `anchor` while it fades
// out, easing in over `duration`; then the content is hidden and deleted. A morph-in still
// running on the content stops.
class MorphOut final : public QObject {
    Q_OBJECT
public:
    static constexpr double duration = 0.11;
    // How the content looks `elapsed` seconds into leaving.
    static MorphIn::Look lookAt(double elapsed, double endScale);

    MorphOut(QWidget& content, double scale, QPointF anchor, Scheduler& scheduler);

private:
    bool step(double seconds);

    QPointer<QWidget> content_;
    double endScale_;
    double elapsed_ = 0;
    FrameTicker ticker_;
};

// Fades content in or out with a slight scale about its centre, moving on `animation`. In:
// from `scale` of its size and transparent to full size and opaque, and then the content
// paints directly again. Out: from full size to `scale` and transparent, and then the content
// is hidden and deleted. A fade or morph still running on the content stops. Like a morph, it
// moves the content drawn afresh each frame or its picture taken at the first frame.
class FadeTransition final : public QObject {
    Q_OBJECT
public:
    enum class Direction { in, out };
    // How the content looks at `presence`, 0 when gone and 1 when fully there (a spring may
    // overshoot either end on its way).
    static MorphIn::Look lookAt(double presence, double scale);

    FadeTransition(QWidget& content, Direction direction, double scale, Spring animation, Scheduler& scheduler,
                   MorphIn::Picture picture = MorphIn::Picture::live);
    bool isDone() const { return done_; }
    // Like a morph's: keeps a kept picture of arriving content fully there for as long as
    // `hold` says, checked each frame, so that what still moves around it moves the picture.
    void holdWhile(std::function<bool()> hold) { holdWhile_ = std::move(hold); }

private:
    bool step(double seconds);
    void show(MorphIn::Look look);
    void finish();

    QPointer<QWidget> content_;
    Direction direction_;
    double scale_;
    SpringAnimator presence_;
    FrameTicker ticker_;
    std::function<bool()> holdWhile_;
    std::optional<MorphIn::Look> shown_;
    bool done_ = false;
};

// Shows `content`, while a morph or a fade moves it, only inside `outline` (in the content's
// coordinates), asked at every frame: for a host that lets its content draw beyond the shape it
// sits in.
void clipTransitionTo(QWidget& content, std::function<QPainterPath()> outline);
