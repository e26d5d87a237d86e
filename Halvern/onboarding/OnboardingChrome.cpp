#include "onboarding/OnboardingChrome.h"

#include "foundation/AppResources.h"
#include "shell/kit/IslandTheme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDevice>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace CardBackdrop {

const std::optional<QImage>& lava()
{
    static const std::optional<QImage> image = []() -> std::optional<QImage> {
        const std::optional<QUrl> file = AppResources::url(QStringLiteral("OnboardingLava"), QStringLiteral("png"));
        if (!file) return std::nullopt;
        QImage loaded(file->toLocalFile());
        if (loaded.isNull()) return std::nullopt;
        return loaded;
    }();
    return image;
}

void paint(QPainter& painter, const QRectF& card)
{
    painter.save();
    painter.fillRect(card, QColor(16, 15, 17));
    QColor brand = IslandTheme::brand();
    brand.setAlphaF(0.22);
    const QPointF centre(card.x() + card.width() * 0.5, card.y() + card.height() * 0.02);
    QRadialGradient glow(centre, 320);
    const double start = 10.0 / 320.0;
    glow.setColorAt(0, brand);
    glow.setColorAt(start, brand);
    QColor clear = brand;
    clear.setAlphaF(0);
    glow.setColorAt(1, clear);
    painter.fillRect(card, glow);
    if (const auto& image = lava()) {
        const QRectF band(card.x(), card.y(), card.width(), 230);
        QImage faded = image->scaled(band.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter mask(&faded);
            mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            QLinearGradient fade(0, 0, 0, band.height());
            fade.setColorAt(0, Qt::white);
            fade.setColorAt(1, Qt::transparent);
            mask.fillRect(faded.rect(), fade);
        }
        painter.setOpacity(0.14);
        painter.setClipRect(band);
        painter.drawImage(band.topLeft(), faded);
    }
    painter.restore();
}

}  // namespace CardBackdrop

SwipeNavigation::Turn SwipeNavigation::feed(const Scroll& scroll)
{
    if (!scroll.precise || scroll.textFocused) return Turn::none;
    const bool begins = scroll.begins || !lastAt_ || scroll.time - *lastAt_ >= kPause;
    lastAt_ = scroll.time;
    if (begins) {
        accumulated_ = 0;
        fired_ = false;
    } else if (fired_) {
        return Turn::none;
    }
    accumulated_ += scroll.dx;
    if (std::abs(accumulated_) <= kThreshold) return Turn::none;
    fired_ = true;
    return accumulated_ < 0 ? Turn::next : Turn::back;
}

SwipeNavigationMonitor::SwipeNavigationMonitor(QWidget& watched, std::function<void()> onNext,
                                               std::function<void()> onBack)
    : QObject(&watched)
    , watched_(watched)
    , onNext_(std::move(onNext))
    , onBack_(std::move(onBack))
{
    qApp->installEventFilter(this);
}

bool SwipeNavigationMonitor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != watched_.window() || !watched_.isVisible()) return false;
    // A wheel event reaches the filter once per widget it is offered to; the first counts.
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel == lastEvent_ && wheel->timestamp() == lastTimestamp_) return false;
    lastEvent_ = wheel;
    lastTimestamp_ = wheel->timestamp();
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    const bool touchpad =
        wheel->pointingDevice() && wheel->pointingDevice()->type() == QInputDevice::DeviceType::TouchPad;
    const double dx = !wheel->pixelDelta().isNull() ? wheel->pixelDelta().x() : wheel->angleDelta().x() / 4.0;
    const QWidget* focus = QApplication::focusWidget();
    const SwipeNavigation::Turn turn = navigation_.feed(
        {.dx = dx,
         .precise = touchpad || !wheel->pixelDelta().isNull(),
         .begins = wheel->phase() == Qt::ScrollBegin,
         .time = clock.nsecsElapsed() / 1e9,
         .textFocused = qobject_cast<const QLineEdit*>(focus) != nullptr && focus->window() == watched_.window()});
    if (turn == SwipeNavigation::Turn::next && onNext_) onNext_();
    if (turn == SwipeNavigation::Turn::back && onBack_) onBack_();
    return false;
}
