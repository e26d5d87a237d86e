#pragma once

#include <QImage>
#include <QObject>
#include <QRectF>

#include <functional>
#include <optional>

class QEvent;
class QPainter;
class QWidget;

// The welcome card's background: an opaque near-black fill (X11 has no blur behind windows),
// a warm glow from the top edge and, when the image is there, a faint blurred lava picture
// fading out downwards. Static: nothing in it moves.
namespace CardBackdrop {

void paint(QPainter& painter, const QRectF& card);
// The lava picture, read once from the resources; none when missing or unreadable.
const std::optional<QImage>& lava();

}  // namespace CardBackdrop

// Turns horizontal two-finger scrolls into one page forward or back per gesture. Scrolls that
// are not precise (a notched wheel), vertical ones and those while a text field has the focus
// turn nothing. X11 gives no gesture phases, so a gesture also begins after a pause.
class SwipeNavigation {
public:
    enum class Turn { none, next, back };
    struct Scroll {
        double dx = 0;             // points; negative when the fingers move left
        bool precise = false;      // a touchpad, or a scroll in pixels
        bool begins = false;       // the device said a gesture begins
        double time = 0;           // seconds, any monotonic clock
        bool textFocused = false;  // a text field is being edited
    };

    static constexpr double kThreshold = 70;
    static constexpr double kPause = 0.3;

    Turn feed(const Scroll& scroll);

private:
    double accumulated_ = 0;
    bool fired_ = false;
    std::optional<double> lastAt_;
};

// Watches the wheel events reaching a widget and its children and turns swipes into pages.
class SwipeNavigationMonitor final : public QObject {
public:
    SwipeNavigationMonitor(QWidget& watched, std::function<void()> onNext, std::function<void()> onBack);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& watched_;
    std::function<void()> onNext_;
    std::function<void()> onBack_;
    SwipeNavigation navigation_;
    const QEvent* lastEvent_ = nullptr;
    quint64 lastTimestamp_ = 0;
};
