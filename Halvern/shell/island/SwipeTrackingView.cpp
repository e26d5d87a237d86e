#include "shell/island/SwipeTrackingView.h"

#include "platform/NaturalScrolling.h"
#include "platform/WheelNotches.h"

#include <QInputDevice>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

SwipeTrackingView::SwipeTrackingView(QWidget& view, std::function<QRectF()> area, SwipeHandler onSwipe)
    : QObject(&view)
    , view_(view)
    , area_(std::move(area))
    , onSwipe_(std::move(onSwipe))
    , notches_(WheelNotches::create())
{
    view_.installEventFilter(this);
    connect(notches_.get(), &WheelNotches::notched, this, qOverload<const WheelNotch&>(&SwipeTrackingView::handle));
    followWindow();
}

SwipeTrackingView::~SwipeTrackingView() = default;

bool SwipeTrackingView::covers(const QRectF& island, QPointF point)
{
    return island.adjusted(-hitMargin, -hitMargin, hitMargin, hitMargin).contains(point);
}

ScrollSample SwipeTrackingView::sample(const QWheelEvent& event, bool inside)
{
    ScrollSample sample;
    sample.time = event.timestamp() / 1000.0;
    sample.pixelDelta = event.pixelDelta();
    sample.angleDelta = event.angleDelta();
    sample.phase = event.phase();
    sample.fromTouchpad = event.device() && event.device()->type() == QInputDevice::DeviceType::TouchPad;
    sample.inside = inside;
    // Asked of the device only for a scroll that counts.
    sample.inverted = event.inverted() || (inside && NaturalScrolling::system().isEnabled(event.device()));
    sample.modifiers = event.modifiers();
    return sample;
}

ScrollSample SwipeTrackingView::sample(const WheelNotch& notch, bool inside)
{
    ScrollSample sample;
    sample.time = notch.timeMs / 1000.0;
    sample.angleDelta = QPoint(0, 120 * notch.steps);
    sample.inside = inside;
    sample.inverted = inside && NaturalScrolling::system().isEnabled(notch.device);
    sample.modifiers = notch.modifiers;
    return sample;
}

bool SwipeTrackingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &view_) {
        // The view has moved to another window, or its window has just been made.
        if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) followWindow();
    } else if (watched == window_ && event->type() == QEvent::Wheel) {
        handle(static_cast<const QWheelEvent&>(*event));
    }
    return false;  // the island's views still get every event
}

void SwipeTrackingView::followWindow()
{
    QWindow* window = view_.window()->windowHandle();
    if (window == window_) return;
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (window_) window_->installEventFilter(this);
    reader_.reset();
}

bool SwipeTrackingView::reportedAsNotch(const QWheelEvent& event) const
{
    return notches_->reportsWheelOf(event.device()) && event.pixelDelta().isNull();
}

void SwipeTrackingView::handle(const QWheelEvent& event)
{
    if (!view_.isVisible() || reportedAsNotch(event)) return;
    // The window's coordinates are those of the view's top-level widget.
    const QPointF point = view_.mapFrom(view_.window(), event.position());
    read(sample(event, covers(area_(), point)));
}

void SwipeTrackingView::handle(const WheelNotch& notch)
{
    if (!window_ || !window_->handle() || notch.window != window_->winId() || !view_.isVisible()) return;
    if (!notches_->reportsWheelOf(notch.device)) return;
    const QPointF point = view_.mapFrom(view_.window(), notch.position / window_->devicePixelRatio());
    read(sample(notch, covers(area_(), point)));
}

void SwipeTrackingView::read(const ScrollSample& sample)
{
    const std::optional<SwipeReport> report = reader_.read(sample);
    if (report && onSwipe_) onSwipe_(report->direction, report->modifiers);
}
