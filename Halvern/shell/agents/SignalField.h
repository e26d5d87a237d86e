#pragma once

#include "foundation/Scheduler.h"

#include <QColor>
#include <QRect>
#include <QSizeF>
#include <QWidget>

#include <optional>
#include <vector>

// The character of the agent panel's dot field.
struct SignalMode {
    enum class Kind { working, waiting, idle };
    Kind kind = Kind::idle;
    double intensity = 0;  // working only: the flow speed, 0 to 1

    friend bool operator==(const SignalMode&, const SignalMode&) = default;
};

// The field's state from frame to frame: the clock origin, the accumulated drift, the previous
// frame's time and the sweep. Each frame is a pure function of this state and its inputs.
class SignalSim {
public:
    struct Dot {
        double x = 0, y = 0, alpha = 0;
        bool highlight = false;
    };
    struct Frame {
        QColor base;
        QColor highlight;
        std::vector<Dot> dots;  // only those bright enough to draw
    };

    static constexpr double spacing = 9;
    static constexpr double maxStep = 0.2;

    // One frame at `seconds` (any steady clock) for a field of `size`.
    Frame step(QSizeF size, double seconds, SignalMode mode, const QColor& accent, int pulse);

    static int columns(double width) { return int(std::max(0.0, width) / spacing) + 1; }
    double drift() const { return drift_; }

private:
    std::optional<double> start_;
    std::optional<double> last_;
    double drift_ = 0;
    int lastPulse_ = 0;
    double pulseStartedAt_ = -10;
};

// The animated dot field behind the agent panel. It steps at most 30 times a second (12 when
// idle) while it is on screen, never while the desktop asks for less motion; hidden, it does
// nothing. A step repaints only the dots that changed, since the panel's text lies under the
// field and repaints with every pixel of it.
class SignalField final : public QWidget {
    Q_OBJECT
public:
    SignalField(Scheduler& scheduler, QWidget* parent = nullptr);

    void setMode(SignalMode mode);
    void setAccent(const QColor& accent);
    // Each change starts one sweep across the field.
    void setPulse(int pulse);
    // The desktop's wish for less motion: the field stands still.
    void setReduceMotion(bool reduce);
    bool isAnimating() const { return tick_.isActive(); }
    // The area a dot covers, centred on its place.
    static QRect dotArea(const SignalSim::Dot& dot);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();
    // Takes the next frame and asks for a repaint of what differs from the one shown.
    void step();

    Scheduler& scheduler_;
    SignalSim sim_;
    SignalMode mode_;
    QColor accent_ = QColor::fromRgbF(0.85f, 0.47f, 0.30f);
    int pulse_ = 0;
    bool reduceMotion_ = false;
    TaskHandle tick_;
    double tickInterval_ = 0;
    std::optional<SignalSim::Frame> frame_;  // the frame painted; none until the first step
};
