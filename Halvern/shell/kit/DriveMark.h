#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QPainter;
class QSvgRenderer;

// The Drive mark beside a share link, from the app's own drawing (resources/Marks), in a box
// `size` points wide and `size` × heightRatio high.
class DriveMark final : public QWidget {
    Q_OBJECT
public:
    static constexpr double heightRatio = 0.8934707903780069;

    explicit DriveMark(double size, QWidget* parent = nullptr);

    static QSizeF box(double size) { return {size, size * heightRatio}; }
    // Draws the mark filling `frame`'s width (its height from the ratio), centred; false when the
    // drawing is missing and nothing was drawn.
    static bool paint(QPainter& painter, const QRectF& frame);
    // The same with a drawing of the caller's.
    static void paint(QPainter& painter, const QRectF& frame, QSvgRenderer& drawing);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
};
