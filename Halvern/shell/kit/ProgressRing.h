#pragma once

#include "foundation/Scheduler.h"
#include "foundation/SpringAnimator.h"
#include "shell/kit/FrameTicker.h"

#include <QColor>
#include <QWidget>

// Circular progress: a faint full track and, over it, an arc from twelve o'clock running
// clockwise. Changes of progress glide there on a spring.
class ProgressRing final : public QWidget {
    Q_OBJECT
public:
    ProgressRing(Scheduler& scheduler, double progress, QColor color, double size, double lineWidth,
                 QWidget* parent = nullptr);

    double progress() const { return progress_; }
    void setProgress(double progress);
    // What is drawn now, moving toward the clamped progress.
    double shownProgress() const { return animator_.value(); }
    bool isAnimating() const { return ticker_.isTicking(); }

    // At most 1, and at least 0.001 so that no progress still shows a round dot.
    static double clampedProgress(double progress);
    // The arc's sweep in degrees, clockwise from twelve o'clock.
    static double sweepDegrees(double progress) { return 360 * clampedProgress(progress); }

    // Draws the ring with its outer edge on `frame`.
    static void paint(QPainter& painter, const QRectF& frame, double progress, const QColor& color, double lineWidth);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_;
    QColor color_;
    double size_;
    double lineWidth_;
    SpringAnimator animator_;
    FrameTicker ticker_;
};
