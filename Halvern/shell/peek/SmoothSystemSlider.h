#pragma once

#include "foundation/SpringAnimator.h"
#include "foundation/Scheduler.h"
#include "shell/kit/FrameTicker.h"

#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <vector>

// The level bar of the volume and brightness peeks, 82 × 5. It starts at the level it is made
// with; each new key press (a new `bump`) glides it to the new level, and a press that finds
// the level at its end stretches the bar past that end for a moment and lets it spring back.
class SmoothSystemSlider final : public QWidget {
    Q_OBJECT
public:
    SmoothSystemSlider(Scheduler& scheduler, double value, std::int64_t bump, bool atLimit, QWidget* parent = nullptr);

    // A level from the peek's transient: the bar moves only when `bump` is new.
    void setLevel(double value, std::int64_t bump, bool atLimit);

    double value() const { return value_; }
    double renderedValue() const { return rendered_.value(); }
    double edgeBounce() const { return edgeBounce_; }
    // Something still moves or a return to rest is still to come.
    bool isMoving() const;

    static constexpr QSize barSize{82, 5};
    static constexpr Spring glide{0.24, 0.86};
    static constexpr Spring settleBack{0.32, 0.5};
    static constexpr double stretch = 1.06;
    static constexpr double stretchDuration = 0.08;
    static constexpr double holdBeforeReturn = 0.09;
    // Where the bar is drawn in `frame` at a stretch of `edgeBounce`: longer by that factor and
    // taller by 1.8 times as much, held at the start when the level is at least half and at
    // the end otherwise, so it bulges past the end it is pressed against.
    static QRectF stretchedFrame(const QRectF& frame, double edgeBounce, double value);

    QSize sizeHint() const override { return barSize; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void bounce();
    bool step(double seconds);
    void showStretch(double edgeBounce);

    Scheduler& scheduler_;
    double value_;
    std::int64_t bump_;
    SpringAnimator rendered_;
    double edgeBounce_ = 1;
    // The stretch: eased out from `stretchFrom_` while `stretchElapsed_` runs, then held until
    // the spring back takes over.
    bool stretching_ = false;
    double stretchFrom_ = 1;
    double stretchElapsed_ = 0;
    SpringAnimator settling_{1};
    std::vector<TaskHandle> returns_;  // each bounce ends with its own return to rest
    FrameTicker ticker_;
};
