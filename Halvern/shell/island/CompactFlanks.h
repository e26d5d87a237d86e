#pragma once

#include "core/CompactAccessory.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class FlankLedger;

// Splits compact content around the physical notch: the left side hugs the notch from the
// left, the right side from the right, and the notch's width stays empty between them. It
// reports the natural widths of both sides to the ledger, and the island widens to fit; the
// stored pair then decides how the free width is shared, so the gap settles over the
// notch once the island is shifted by half the difference.
class CompactFlanks final : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of both sides.
    CompactFlanks(FlankLedger& ledger, FlankKey key, double notchGapWidth, QWidget* left, QWidget* right,
                  QWidget* parent = nullptr);

    struct Frames {
        QRectF left;  // the side's frame, its content aligned to the notch
        QRectF right;
        double gap = 0;
    };
    // Where the sides go in a width × height area, given the pair stored for the key.
    static Frames layout(double width, double height, double notchGapWidth, std::optional<FlankPair> stored);

    // Space kept between each side and the notch.
    static constexpr double notchPadding = 4;
    static constexpr double minimumGap = 160;

    QWidget* leftSide() const { return left_; }
    // Puts `side` in place of the left side, which goes; takes ownership of it.
    void setLeftSide(QWidget* side);
    QWidget* rightSide() const { return right_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void measure();

    FlankLedger& ledger_;
    FlankKey key_;
    double notchGapWidth_;
    QPointer<QWidget> left_;
    QPointer<QWidget> right_;
    double leftWidth_ = 0;
    double rightWidth_ = 0;
};
