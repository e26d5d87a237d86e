#pragma once

#include "skins/BrowserBookmarks.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class FaviconProvider;

// The bookmarks bar of the browser in front as a row of chips: a chip at rest shows its site's
// icon; under the pointer it widens to the bookmark's title and host. A click opens it. More
// chips than fit are reached by scrolling, and the row's trailing end fades out.
class BookmarkDock final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 34;
    static constexpr double kChipHeight = 30;
    static constexpr double kChipGap = 6;
    static constexpr double kIconSide = 18;
    // The fade covers the last 8 % of the width.
    static constexpr double kFadeStart = 0.92;

    BookmarkDock(FaviconProvider& favicons, QWidget* parent = nullptr);

    void setItems(const QList<Bookmark>& items);
    void setTint(const QColor& tint);
    const QList<Bookmark>& items() const { return items_; }

    // A chip's width: the icon and its padding at rest; with the texts while hovered.
    static double chipWidth(bool hovered, double textWidth);
    // The chips' frames for a row scrolled by `offset`, the hovered one widened.
    QList<QRectF> chipFrames() const;
    std::optional<int> hovered() const { return hovered_; }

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

    FaviconProvider& favicons_;
    QList<Bookmark> items_;
    QColor tint_;
    std::optional<int> hovered_;
    double offset_ = 0;
};
