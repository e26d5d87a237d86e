#pragma once

#include <QColor>
#include <QWidget>

// A thin horizontal bar: a faint white track across the whole width and a fill from the
// left, its colour deepening toward its right end. 5 points high, as wide as its layout
// makes it.
class ProgressCapsule final : public QWidget {
    Q_OBJECT
public:
    ProgressCapsule(double value, QColor color, QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return value_; }

    static constexpr double height = 5;
    // The fill's width for `value` (clamped to 0…1) of `width`.
    static double fillWidth(double value, double width);

    static void paint(QPainter& painter, const QRectF& frame, double value, const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_;
    QColor color_;
};
