#pragma once

#include "foundation/Scheduler.h"

#include <QDateTime>
#include <QWidget>

#include <array>

// Five small equaliser bars. While active they dance, redrawn about 30 times a second and
// only while the widget is on screen (on the island's body, as their own ground: a frame
// repaints their pixels only); at rest they are short, dim and still, and no timer runs. The
// heights come from the wall clock alone, so every instance moves in step.
class EqualiserBars final : public QWidget {
    Q_OBJECT
public:
    EqualiserBars(Scheduler& scheduler, bool active, QWidget* parent = nullptr);

    bool active() const { return active_; }
    void setActive(bool active);
    // Whether frames are being ticked now.
    bool isAnimating() const { return frames_.isActive(); }

    static constexpr int barCount = 5;
    static constexpr double barWidth = 1.5;
    static constexpr double barSpacing = 2.5;
    static constexpr double frameHeight = 14;
    static constexpr double restingHeight = 3.5;
    static constexpr double frameInterval = 1.0 / 30;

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

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTicking();

    Scheduler& scheduler_;
    bool active_;
    TaskHandle frames_;
};
