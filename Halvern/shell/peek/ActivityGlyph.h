#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

// A system symbol, white, on a rounded tile filled with a diagonal gradient, with a soft
// shadow in the gradient's last colour below it. The widget leaves room around the tile for
// the shadow (shadowMargin on every side).
class ActivityGlyph final : public QWidget {
    Q_OBJECT
public:
    ActivityGlyph(QString symbol, QList<QColor> colors, double size, QWidget* parent = nullptr);

    static constexpr double shadowMargin = 11;

    // The tile's drawing rules, by its side.
    static double cornerRadius(double size) { return 0.3 * size; }
    static double symbolFontSize(double size) { return 0.48 * size; }
    // The last colour at 0.26 opacity; clear for an empty list.
    static QColor shadowColor(const QList<QColor>& colors);

    // Draws the tile into `tile` (the shadow falls outside it).
    static void paint(QPainter& painter, const QRectF& tile, QStringView symbol, const QList<QColor>& colors);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QList<QColor> colors_;
    double size_;
};
