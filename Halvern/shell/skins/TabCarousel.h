#pragma once

#include "foundation/Scheduler.h"
#include "foundation/SpringAnimator.h"
#include "shell/kit/FrameTicker.h"
#include "skins/BrowserController.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class FaviconProvider;
class TabThumbnailProvider;

// The carousel's glide, apart from any widget: the focus follows the fingers, a detent at each
// tab passed, live tab switches at most every 0.22 s, and a snap to the nearest tab at the end.
// Commits are 1-based tab numbers.
struct CarouselGlide {
    static constexpr double kLiveSwitchSpacing = 0.22;

    double pitch = 136;  // card width plus spacing
    int count = 0;
    double focus = 0;
    bool gliding = false;
    int lastDetent = 0;
    std::optional<double> lastLiveSwitch;

    struct Step {
        bool detent = false;
        std::optional<int> commit;
        friend bool operator==(const Step&, const Step&) = default;
    };
    // A horizontal delta in points; positive moves towards the first tab. `now` in seconds.
    Step step(double delta, double now);
    // The glide ended: the focus snaps to the nearest tab, which is committed (none when no
    // glide was under way).
    std::optional<int> settle();
    // A click on card `index`: committed at once.
    int tap(int index);
    // Centres the first active tab; nothing changes without one.
    void syncToActive(const QList<BrowserTab>& tabs);

    // Rounded to the nearest integer, halves away from zero.
    static int nearest(double value);
};

// The front window's tabs as a row of thumbnail cards with one centred. A touchpad's two-finger
// glide slides it (a mouse wheel does not), a click on a card switches to it; the chosen tab's
// 1-based number goes to `onCommit`. X11 reports no end of a glide, so 120 ms without a
// touchpad event ends it.
class TabCarousel final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCardWidth = 128;
    static constexpr double kCardHeight = 74;
    // The band at a card's foot that holds the tab's title.
    static constexpr double kTitleBandHeight = 18;
    static constexpr double kSpacing = 8;
    static constexpr double kGlideGap = 0.12;

    TabCarousel(Scheduler& scheduler, TabThumbnailProvider& thumbnails, FaviconProvider& favicons,
                double animationSpeed, QWidget* parent = nullptr);

    void setTabs(const QList<BrowserTab>& tabs);
    void setTint(const QColor& tint);
    const CarouselGlide& glide() const { return glide_; }
    // The focus as drawn now.
    double shownFocus() const { return shown_.value(); }

    std::function<void(int tabNumber)> onCommit;

    QSize sizeHint() const override { return {400, 78}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void moveTo(bool follow);
    void settle();
    std::optional<int> cardAt(const QPointF& point) const;
    QRectF cardRect(int index) const;

    Scheduler& scheduler_;
    TabThumbnailProvider& thumbnails_;
    FaviconProvider& favicons_;
    double animationSpeed_;
    QList<BrowserTab> tabs_;
    QColor tint_;
    CarouselGlide glide_;
    SpringAnimator shown_;
    FrameTicker ticker_;
    TaskHandle glideEnd_;
};
