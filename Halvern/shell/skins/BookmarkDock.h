#pragma once

#include "foundation/SpringAnimator.h"
#include "shell/kit/FrameTicker.h"
#include "skins/BrowserBookmarks.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class FaviconProvider;
class Scheduler;

// The bookmarks bar of the browser in front as a row of chips: a chip at rest shows its site's
// icon; under the pointer it widens, on a quick springy curve, to the bookmark's title and host.
// A click opens it. More chips than fit are reached by scrolling, and the row's trailing end fades
// out. Frames tick only while a chip is widening or narrowing.
class BookmarkDock final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 34;
    static constexpr double kChipHeight = 30;
    static constexpr double kChipGap = 6;
    static constexpr double kIconSide = 18;
    // The fade covers the last 8 % of the width.
    static constexpr double kFadeStart = 0.92;

    // A chip widening or narrowing, whatever the animation-speed setting.
    static constexpr Spring hoverSpring{0.32, 0.68};

    BookmarkDock(FaviconProvider& favicons, Scheduler& scheduler, QWidget* parent = nullptr);

    void setItems(const QList<Bookmark>& items);
    void setTint(const QColor& tint);
    const QList<Bookmark>& items() const { return items_; }

    // A chip's width at hover level `level` (0 at rest: the icon and its padding; 1 hovered: with
    // the texts).
    static double chipWidth(double level, double textWidth);
    // The chips' frames as drawn now, in the row as scrolled, each as wide as its hover level.
    QList<QRectF> chipFrames() const;
    std::optional<int> hovered() const { return hovered_; }
    // Chip `index`'s hover level as drawn now.
    double hoverLevel(int index) const { return levels_.at(index).value(); }
    bool isAnimating() const { return ticker_.isTicking(); }

    // Called with the bookmark a click chose.
    std::function<void(const Bookmark&)> onOpen;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double textWidth(const Bookmark& bookmark) const;
    double contentWidth() const;
    std::optional<int> chipAt(const QPointF& point) const;
    void setHovered(std::optional<int> index);
    bool step(double seconds);

    FaviconProvider& favicons_;
    QList<Bookmark> items_;
    QColor tint_;
    std::optional<int> hovered_;
    std::vector<SpringAnimator> levels_;  // one per chip: 0 at rest, 1 hovered
    double offset_ = 0;
    FrameTicker ticker_;
};
