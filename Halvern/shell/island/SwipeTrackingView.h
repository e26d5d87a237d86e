#pragma once

#include "shell/island/SwipeRules.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

class QWheelEvent;
class QWidget;
class WheelNotches;
struct WheelNotch;

// Watches the scroll events of the window that shows `view` and reports the swipes made over
// `area` (in the view's coordinates, grown by a small margin). It looks at the window's events
// before any widget does, so content that scrolls or takes the wheel does not hide a swipe, and
// it never takes an event away from the views. It follows the view into whatever window holds
// it, watching exactly one at a time. Where the window system reports a stepped wheel's notches
// itself (X11 and XWayland), those are the wheel's swipes, and Qt's wheel events of a stepped
// wheel are passed over: Qt's may lose a notch or count it the wrong way.
class SwipeTrackingView final : public QObject {
    Q_OBJECT
public:
    using SwipeHandler = std::function<void(island::TrackpadSwipeDirection, Qt::KeyboardModifiers)>;

    static constexpr double hitMargin = 3;

    SwipeTrackingView(QWidget& view, std::function<QRectF()> area, SwipeHandler onSwipe);
    ~SwipeTrackingView() override;

    // Whether a scroll at `point` counts as over the island drawn at `island`.
    static bool covers(const QRectF& island, QPointF point);
    static ScrollSample sample(const QWheelEvent& event, bool inside);
    static ScrollSample sample(const WheelNotch& notch, bool inside);

    // The window being watched, if any.
    QWindow* watchedWindow() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followWindow();
    void handle(const QWheelEvent& event);
    void handle(const WheelNotch& notch);
    void read(const ScrollSample& sample);
    // Whether `event` is a stepped wheel's, whose notches the window system reports itself.
    bool reportedAsNotch(const QWheelEvent& event) const;

    QWidget& view_;
    std::function<QRectF()> area_;
    SwipeHandler onSwipe_;
    SwipeGestureReader reader_;
    QPointer<QWindow> window_;
    std::unique_ptr<WheelNotches> notches_;
};
