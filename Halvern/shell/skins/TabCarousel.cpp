#include "shell/skins/TabCarousel.h"

#include "foundation/Haptics.h"
#include "shell/kit/IslandLabel.h"
#include "shell/kit/IslandTheme.h"
#include "shell/kit/SymbolIcon.h"
#include "skins/FaviconProvider.h"
#include "skins/TabThumbnailProvider.h"

#include <QInputDevice>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

int CarouselGlide::nearest(double value)
{
    return static_cast<int>(std::round(value));  // std::round takes halves away from zero
}

CarouselGlide::Step CarouselGlide::step(double delta, double now)
{
    Step result;
    if (count < 1 || pitch <= 0) return result;
    gliding = true;
    double f = focus - delta / pitch;
    if (f <= 0) f = 0;
    if (f > count - 1) f = count - 1;
    focus = f;
    const int r = nearest(f);
    if (r == lastDetent) return result;
    lastDetent = r;
    result.detent = true;
    if (lastLiveSwitch && now - *lastLiveSwitch <= kLiveSwitchSpacing) return result;
    lastLiveSwitch = now;
    result.commit = r + 1;
    return result;
}

std::optional<int> CarouselGlide::settle()
{
    if (!gliding) return std::nullopt;
    gliding = false;
    const int r = nearest(focus);
    focus = r;
    return r + 1;
}

int CarouselGlide::tap(int index)
{
    gliding = false;
    focus = index;
    lastDetent = index;
    return index + 1;
}

void CarouselGlide::syncToActive(const QList<BrowserTab>& tabs)
{
    const auto active = std::find_if(tabs.cbegin(), tabs.cend(), [](const BrowserTab& tab) { return tab.isActive; });
    if (active == tabs.cend()) return;
    const int index = static_cast<int>(active - tabs.cbegin());
    focus = index;
    lastDetent = index;
}

TabCarousel::TabCarousel(Scheduler& scheduler, TabThumbnailProvider& thumbnails, FaviconProvider& favicons,
                         double animationSpeed, QWidget* parent)
    : QWidget(parent)
    , scheduler_(scheduler)
    , thumbnails_(thumbnails)
    , favicons_(favicons)
    , animationSpeed_(animationSpeed)
    , ticker_(scheduler, [this](double seconds) {
        shown_.step(seconds);
        update();
        return shown_.isMoving();
    })
{
    setFixedHeight(78);
    glide_.pitch = kCardWidth + kSpacing;
    connect(&thumbnails_, &TabThumbnailProvider::versionChanged, this, qOverload<>(&QWidget::update));
    connect(&favicons_, &FaviconProvider::versionChanged, this, qOverload<>(&QWidget::update));
}

void TabCarousel::setTabs(const QList<BrowserTab>& tabs)
{
    if (tabs == tabs_) return;
    const bool first = tabs_.isEmpty();
    tabs_ = tabs;
    glide_.count = static_cast<int>(tabs_.size());
    // While the fingers glide, a new tab list does not move the row.
    if (!glide_.gliding) {
        glide_.syncToActive(tabs_);
        glide_.focus = std::clamp(glide_.focus, 0.0, std::max(0.0, glide_.count - 1.0));
        moveTo(first);
    }
    update();
}

void TabCarousel::setTint(const QColor& tint)
{
    tint_ = tint;
    update();
}

void TabCarousel::moveTo(bool jump)
{
    if (jump || glide_.gliding) {
        shown_.jumpTo(glide_.focus);
        update();
        return;
    }
    shown_.animateTo(glide_.focus, Springs::settle(animationSpeed_));
    ticker_.start();
}

QRectF TabCarousel::cardRect(int index) const
{
    const double x = width() * 0.5 - kCardWidth * 0.5 + (kCardWidth + kSpacing) * (index - shown_.value());
    return {x, (height() - kCardHeight) / 2, kCardWidth, kCardHeight};
}

std::optional<int> TabCarousel::cardAt(const QPointF& point) const
{
    for (int i = 0; i < tabs_.size(); ++i) {
        if (cardRect(i).contains(point)) return i;
    }
    return std::nullopt;
}

void TabCarousel::wheelEvent(QWheelEvent* event)
{
    // Only a touchpad glides the row; a mouse wheel is left alone.
    const bool touchpad = event->device() && event->device()->type() == QInputDevice::DeviceType::TouchPad;
    if (!touchpad || event->pixelDelta().isNull()) {
        event->ignore();
        return;
    }
    const double dx = event->pixelDelta().x();
    const double dy = event->pixelDelta().y();
    if (std::abs(dx) <= 0.05 || std::abs(dy) >= std::abs(dx)) {
        event->ignore();  // vertical or tiny: neither moves nor ends the glide
        return;
    }
    event->accept();
    const CarouselGlide::Step step = glide_.step(dx, scheduler_.now());
    shown_.jumpTo(glide_.focus);
    update();
    if (step.detent) Haptics::detent();
    if (step.commit && onCommit) onCommit(*step.commit);
    glideEnd_ = scheduler_.after(kGlideGap, [this] { settle(); });
}

void TabCarousel::settle()
{
    const std::optional<int> commit = glide_.settle();
    if (!commit) return;
    shown_.animateTo(glide_.focus, Spring{0.32, 0.78});
    ticker_.start();
    Haptics::tick();
    if (onCommit) onCommit(*commit);
}

void TabCarousel::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<int> card = cardAt(event->position());
    if (!card) return;
    Haptics::tick();
    glideEnd_.cancel();
    const int commit = glide_.tap(*card);
    moveTo(false);
    if (onCommit) onCommit(commit);
}

void TabCarousel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.setClipRect(rect());
    for (int i = 0; i < tabs_.size(); ++i) {
        const QRectF base = cardRect(i);
        if (base.right() < -kCardWidth || base.left() > width() + kCardWidth) continue;
        const double d = std::abs(i - shown_.value());
        const bool focused = d < 0.5;
        const double scale = focused ? 1.0 : 0.9;
        const double opacity = focused ? 1.0 : std::max(0.8 - 0.12 * d, 0.45);
        const QRectF card(base.center().x() - base.width() * scale / 2, base.center().y() - base.height() * scale / 2,
                          base.width() * scale, base.height() * scale);
        const double radius = 11 * scale;
        QPainterPath shape;
        shape.addRoundedRect(card, radius, radius);

        painter.save();
        painter.setOpacity(opacity);
        painter.setClipPath(shape, Qt::IntersectClip);
        const BrowserTab& tab = tabs_[i];
        // The tab's title runs along the card's foot, over its picture or placeholder.
        const double titleHeight = kTitleBandHeight * scale;
        const QRectF band(card.left(), card.bottom() - titleHeight, card.width(), titleHeight);
        const QRectF body(card.left(), card.top(), card.width(), card.height() - titleHeight);
        if (const std::optional<QImage> picture = thumbnails_.thumbnail(tab.url)) {
            const QSizeF filled = picture->size().scaled(card.size().toSize(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(QRectF(card.center() - QPointF(filled.width() / 2, filled.height() / 2), filled),
                              *picture);
        } else {
            painter.fillRect(card, IslandTheme::white(0.05));
            const std::optional<QString> host = BrowserController::displayHost(tab.url);
            const QFont font = IslandLabel::font(10 * scale, QFont::Medium);
            const QFontMetricsF metrics(font);
            const double iconSide = 20 * scale;
            const double total = iconSide + 4 * scale + metrics.height();
            const QRectF icon(body.center().x() - iconSide / 2, body.center().y() - total / 2, iconSide, iconSide);
            if (const std::optional<QImage> favicon = favicons_.icon(host)) {
                QPainterPath round;
                round.addRoundedRect(icon, 5 * scale, 5 * scale);
                painter.save();
                painter.setClipPath(round, Qt::IntersectClip);
                painter.drawImage(icon, *favicon);
                painter.restore();
            } else {
                SymbolIcon::paint(painter, u"globe", icon, 13 * scale, IslandTheme::white(0.35), QFont::DemiBold);
            }
            const QRectF line(card.left() + 8, icon.bottom() + 4 * scale, card.width() - 16, metrics.height());
            painter.setFont(font);
            painter.setPen(IslandTheme::white(0.4));
            painter.drawText(line, Qt::AlignCenter,
                             metrics.elidedText(host.value_or(QStringLiteral("\u2026")), Qt::ElideRight, line.width()));
        }
        painter.fillRect(band, QColor(0, 0, 0, 150));
        const QFont titleFont = IslandLabel::font(9.5 * scale, QFont::DemiBold);
        const QRectF titleLine = band.adjusted(7 * scale, 0, -7 * scale, 0);
        painter.setFont(titleFont);
        painter.setPen(IslandTheme::white(focused ? 0.92 : 0.75));
        painter.drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(titleFont).elidedText(tab.title, Qt::ElideRight, titleLine.width()));
        painter.restore();

        painter.save();
        painter.setOpacity(opacity);
        const double border = focused ? 2 : 1;
        painter.setPen(QPen(
            focused ? QColor::fromRgbF(tint_.redF(), tint_.greenF(), tint_.blueF(), 0.85) : IslandTheme::white(0.1),
            border));
        painter.setBrush(Qt::NoBrush);
        const QRectF inner = card.adjusted(border / 2, border / 2, -border / 2, -border / 2);
        painter.drawRoundedRect(inner, radius - border / 2, radius - border / 2);
        painter.restore();
    }
}
